// Feeds any bytes to the map file reader. Anything else than a document or an
// EMapError is a fault, and so is a disagreement with the reader that parses
// a whole tree first (MapFromJsonByTree): both must give the same document or
// fail with the same message. A document that reads must write out, read back
// and write out again to the same text.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/MapJson.h"
#include "model/MapModel.h"

namespace {

// The document, or null with the message in error.
std::unique_ptr<TMapData> Read(TMapData* (*reader)(const QByteArray&), const QByteArray& input,
                               QString& error) {
  try {
    return std::unique_ptr<TMapData>(reader(input));
  } catch (const EMapError& e) {
    error = e.Message();
    return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error, treeError;
  const std::unique_ptr<TMapData> doc = Read(&TMapData::FromJsonUtf8, input, error);
  const std::unique_ptr<TMapData> tree = Read(&MapFromJsonByTree, input, treeError);
  if (!doc != !tree || error != treeError) {
    std::fprintf(stderr, "the readers disagree: \"%s\" against \"%s\"\n", qUtf8Printable(error),
                 qUtf8Printable(treeError));
    std::abort();
  }
  if (!doc) return 0;
  if (!doc->SameAs(*tree)) {
    std::fprintf(stderr, "the readers read different documents\n");
    std::abort();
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
