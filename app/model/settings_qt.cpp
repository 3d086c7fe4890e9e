#include "app/model/settings_qt.h"

#include <QVariant>

namespace quorrel::model {

namespace {
QString keyText(std::string_view key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}
}  // namespace

QSettingsStore::QSettingsStore()
    : settings_(
          std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Quorrel", "Quorrel")) {}

QSettingsStore::QSettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

std::optional<std::string> QSettingsStore::read(std::string_view key) const {
  // A damaged file still gives the entries that could be read; a broken
  // entry then reads as its default.
  const QVariant value = settings_->value(keyText(key));
  if (!value.isValid()) return std::nullopt;
  // Only text is ever stored; a value of another kind was not written by us.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().toStdString();
}

bool QSettingsStore::write(std::string_view key, std::string_view text) {
  settings_->setValue(keyText(key), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

}  // namespace quorrel::model
