#pragma once
// Big quote files for the figures of opening them: parts of many setups of
// many layers, every layer timed on a scaled print, a quarter of them drill
// layers still at their starting depth so the check list is long too.

#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "app/model/quote_file.h"
#include "app/records/records.h"
#include "app/tooling/catalog.h"
#include "bench/big_project.h"

namespace quorrel::bench {

// One part of `setups` mill setups of `layersPerSetup` layers. Layers take
// turns: a contour, a drill with three holes at the starting depth, two
// more contours. The first layer is a contour, so its depth box is
// "Total depth".
inline records::Project bigQuotePart(int setups, int layersPerSetup, int partIndex) {
  records::Project p;
  records::SetupList list;
  for (int s = 0; s < setups; ++s) {
    records::LayerList layers;
    for (int i = 0; i < layersPerSetup; ++i) {
      records::Layer l;
      l.id = "p" + std::to_string(partIndex) + "-s" + std::to_string(s) + "-l" + std::to_string(i);
      l.name = "Op " + std::to_string(i + 1);
      l.color = "#2f6fde";
      if (i % 4 == 1) {
        l.tool = catalogue("drill:f16");
        l.features = records::makeRef(records::FeatureList{feature(
            records::FeatureKind::Holes, {{100.0 + i, 100.0 + s}, {200.0, 150.0 + i}, {300.0, 200.0}})});
      } else {
        l.tool = catalogue("endmill:8");
        l.features = records::makeRef(records::FeatureList{
            feature(records::FeatureKind::Freehand, blob(300 + i % 7, 300 + s % 5, 80 + i % 11, 24), true)});
        l.millOp = estimate::defaultMillOp();
        l.totalDepth = 0.25;
        l.depthPerPass = 0.1;
        l.depthSet = true;
      }
      layers.push_back(records::makeRef(std::move(l)));
    }
    records::Setup setup;
    setup.id = "p" + std::to_string(partIndex) + "-s" + std::to_string(s);
    setup.name = "Setup " + std::to_string(s + 1);
    setup.machine = tooling::withMachineDefaults(tooling::defaultMachineFor(records::MachineType::Mill));
    setup.layers = records::makeRef(std::move(layers));
    list.push_back(records::makeRef(std::move(setup)));
  }
  p.setups = records::makeRef(std::move(list));
  records::CalibrationMap cal;
  cal[1].ppi = 72;
  p.calibrations = records::makeRef(std::move(cal));
  p.materialId = "aluminum";
  p.pdfName = "Gripper.PDF";
  records::QuoteSettings q;
  q.partNo = "BQ-" + std::to_string(partIndex + 1);
  q.machineOk = true;
  q.materialOk = true;
  p.quote = records::makeRef(std::move(q));
  return p;
}

// The text of a quote file of `parts` parts, each with the print at
// `printPath`.
inline std::string bigQuoteText(int parts, int setups, int layersPerSetup, const QString& printPath) {
  QFile f(printPath);
  records::Blob bytes;
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray b = f.readAll();
    bytes = std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.end());
  }
  std::vector<records::Part> list;
  for (int i = 0; i < parts; ++i) {
    records::Part part;
    part.id = "part-" + std::to_string(i);
    part.project = records::makeRef(bigQuotePart(setups, layersPerSetup, i));
    part.bytes = bytes;
    list.push_back(std::move(part));
  }
  return model::writeProjectFile(list);
}

}  // namespace quorrel::bench
