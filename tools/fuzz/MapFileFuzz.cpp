// Feeds any bytes to the map file reader. Anything else than a document or an
// EMapError is a fault. A document that reads must write out, read back to an
// equal document (SameAs) and write out again to the same text.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/MapModel.h"

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  std::unique_ptr<TMapData> doc;
  try {
    doc.reset(TMapData::FromJsonUtf8(input));
  } catch (const EMapError& e) {
    if (e.Message().isEmpty()) Fault("a failure without a message");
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
  if (!again->SameAs(*doc)) Fault("written document reads back different");
  if (again->ToJsonUtf8() != first) Fault("written document writes out different");
  return 0;
}
