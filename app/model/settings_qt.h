#pragma once
// The stored settings in the platform's user settings (an INI file in the
// user scope). Every value is kept as its exact text.

#include <QSettings>
#include <QString>
#include <memory>

#include "app/model/settings.h"

namespace quorrel::model {

class QSettingsStore : public SettingsStore {
 public:
  // The user's own settings of this program.
  QSettingsStore();
  // Settings in the given INI file.
  explicit QSettingsStore(const QString& iniPath);

  std::optional<std::string> read(std::string_view key) const override;
  // Written at once; false when the file could not be written.
  bool write(std::string_view key, std::string_view text) override;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace quorrel::model
