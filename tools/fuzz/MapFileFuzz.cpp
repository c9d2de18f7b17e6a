// Feeds any bytes to the map file reader. A document that reads must write
// out, read back and write out again to the same text; anything else than a
// document or an EMapError is a fault.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/MapModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  std::unique_ptr<TMapData> doc;
  try {
    doc.reset(TMapData::FromJsonUtf8(input));
  } catch (const EMapError&) {
    return 0;
  }
  const QByteArray first = doc->ToJsonUtf8();
  std::unique_ptr<TMapData> again;
  try {
    again.reset(TMapData::FromJsonUtf8(first));
  } catch (const EMapError& e) {
    std::fprintf(stderr, "written document does not read back: %s\n", e.what());
    std::abort();
  }
  if (again->ToJsonUtf8() != first) {
    std::fprintf(stderr, "written document reads back different\n");
    std::abort();
  }
  return 0;
}
