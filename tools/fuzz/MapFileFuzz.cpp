// Feeds any bytes to the map file reader and checks it against the
// member-by-member rules of MapJson.h on a RapidJSON document of the same
// text: where RapidJSON reads the text, the reader must give the same
// message, or a document equal to the one those rules build; where RapidJSON
// refuses it, the reader must too, but for the two things the reader reads
// and RapidJSON does not (the escape of a lone surrogate, numbers beyond the
// double range). Anything else than a document or an EMapError is a fault. A
// document that reads must write out, read back to an equal document
// (SameAs) and write out again to the same text.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "model/MapFileMembers.h"
#include "model/MapJson.h"
#include "model/MapModel.h"

namespace {

[[noreturn]] void Fault(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
  std::abort();
}

// The first member of obj named name, or nullptr.
const rapidjson::Value* First(const rapidjson::Value& obj, const char* name) {
  const size_t n = std::strlen(name);
  for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m)
    if (m->name.GetStringLength() == n && std::memcmp(m->name.GetString(), name, n) == 0) return &m->value;
  return nullptr;
}

// The document by the rules: the first fault of each list, in reading order.
class TRules {
 public:
  QString Message;  // empty when the document reads
  TMapData Data;

  explicit TRules(const rapidjson::Value& root) {
    List(root, 0, [&](const rapidjson::Value& e, int i) {
      auto l = std::make_unique<TMapLine>();
      Scalars(e, *l, MapMembers::kLine);
      const rapidjson::Value* points = First(e, "Points");
      const QString path = QStringLiteral("Lines[%1].Points").arg(i);
      if (!points) {
        Fault(0, QStringLiteral("地図JSONに「%1」がありません。").arg(path));
      } else if (!points->IsArray()) {
        Fault(0, QStringLiteral("地図JSONの「%1」が配列ではありません。").arg(path));
      } else {
        for (rapidjson::SizeType k = 0; k < points->Size(); ++k) {
          const rapidjson::Value& p = (*points)[k];
          if (!p.IsObject())
            Fault(0, QStringLiteral("地図JSONの「%1[%2]」がオブジェクトではありません。").arg(path).arg(k));
          else
            l->Points.append(TPoint(JsonGetInt(p, "X", 0), JsonGetInt(p, "Y", 0)));
        }
      }
      Data.Lines.Add(std::move(l));
    });
    List(root, 1, [&](const rapidjson::Value& e, int) {
      auto s = std::make_unique<TMapSymbol>();
      Scalars(e, *s, MapMembers::kSymbol);
      Data.Symbols.Add(std::move(s));
    });
    List(root, 2, [&](const rapidjson::Value& e, int i) {
      auto t = std::make_unique<TMapText>();
      Scalars(e, *t, MapMembers::kText);
      const rapidjson::Value* location = First(e, "Location");
      const QString path = QStringLiteral("Texts[%1].Location").arg(i);
      if (!location)
        Fault(2, QStringLiteral("地図JSONに「%1」がありません。").arg(path));
      else if (!location->IsObject())
        Fault(2, QStringLiteral("地図JSONの「%1」がオブジェクトではありません。").arg(path));
      else
        t->Location = TPoint(JsonGetInt(*location, "X", 0), JsonGetInt(*location, "Y", 0));
      Data.Texts.Add(std::move(t));
    });
    for (const QString& f : FFaults)
      if (!f.isEmpty()) {
        Message = f;
        break;
      }
  }

 private:
  void Fault(int section, const QString& message) {
    if (FFaults[section].isEmpty()) FFaults[section] = message;
  }
  template <typename F>
  void List(const rapidjson::Value& root, int section, F&& element) {
    const char* name = MapMembers::kLists[section];
    const rapidjson::Value* list = First(root, name);
    if (!list) return Fault(section, QStringLiteral("地図JSONに「%1」がありません。").arg(name));
    if (!list->IsArray()) return Fault(section, QStringLiteral("地図JSONの「%1」が配列ではありません。").arg(name));
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
      if ((*list)[i].IsObject())
        element((*list)[i], int(i));
      else
        Fault(section, QStringLiteral("地図JSONの「%1[%2]」がオブジェクトではありません。").arg(name).arg(i));
    }
  }
  // Each scalar member by its JsonGet* rule, the element's default as def.
  template <typename T, size_t N>
  static void Scalars(const rapidjson::Value& e, T& t, const TMember<T> (&table)[N]) {
    for (const TMember<T>& m : table) {
      switch (m.Kind) {
        case TMemberKind::String:
          t.*m.String = JsonGetString(e, m.Key, t.*m.String);
          break;
        case TMemberKind::Bool:
          t.*m.Bool = JsonGetBool(e, m.Key, t.*m.Bool);
          break;
        case TMemberKind::Float:
          t.*m.Float = JsonGetFloat(e, m.Key, t.*m.Float);
          break;
        case TMemberKind::Int:
          t.*m.Int = JsonGetInt(e, m.Key, t.*m.Int);
          break;
        case TMemberKind::Color:
          t.*m.Color = ArgbToColor(JsonGetInt(e, m.Key, ColorToArgb(t.*m.Color)));
          break;
        case TMemberKind::Style:
          t.*m.Style = IntToStyles(JsonGetInt(e, m.Key, StylesToInt(t.*m.Style)));
          break;
        case TMemberKind::PointX:
          (t.*m.Point).X = JsonGetInt(e, m.Key, (t.*m.Point).X);
          break;
        case TMemberKind::PointY:
          (t.*m.Point).Y = JsonGetInt(e, m.Key, (t.*m.Point).Y);
          break;
        default:  // the structures, and the members written only
          break;
      }
    }
  }

  QString FFaults[3];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const QByteArray input = QByteArray::fromRawData(text, qsizetype(size));
  std::unique_ptr<TMapData> doc;
  QString message;
  try {
    doc.reset(TMapData::FromJsonUtf8(input));
  } catch (const EMapError& e) {
    if (e.Message().isEmpty()) Fault("a failure without a message");
    message = e.Message();
  }

  // What the rules make of the same text. RapidJSON takes a NUL byte for the
  // end of the text and passes over a byte-order mark at its start (each of
  // its three bytes alone, too); JSON has no place for either.
  rapidjson::Document dom;
  const unsigned char lead = size > 0 ? static_cast<unsigned char>(text[0]) : 0;
  const bool noJson = std::memchr(text, 0, size) != nullptr || lead == 0xEF || lead == 0xBB || lead == 0xBF;
  if (!noJson) dom.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag>(text, size);
  if (noJson || dom.HasParseError()) {
    const rapidjson::ParseErrorCode code = noJson ? rapidjson::kParseErrorValueInvalid : dom.GetParseError();
    const bool readerOnly =
        code == rapidjson::kParseErrorStringUnicodeSurrogateInvalid || code == rapidjson::kParseErrorNumberTooBig;
    if (!readerOnly && message != InvalidMapJsonMessage())
      Fault("a text RapidJSON refuses was read:", message.isEmpty() ? QStringLiteral("a document") : message);
  } else if (!dom.IsObject()) {
    if (message != InvalidMapJsonMessage()) Fault("a text that is no object was read:", message);
  } else {
    const TRules rules(dom);
    if (message != rules.Message) Fault("the reader and the rules differ:", message + " / " + rules.Message);
    if (doc && !doc->SameAs(rules.Data)) Fault("the document differs from the rules'");
    if (doc && doc->ToJsonUtf8() != rules.Data.ToJsonUtf8()) Fault("the document writes out unlike the rules'");
  }
  if (!doc) return 0;

  const QByteArray first = doc->ToJsonUtf8();
  if (doc->JsonSize() != first.size()) Fault("the written size is not the size written");
  std::unique_ptr<TMapData> again;
  try {
    again.reset(TMapData::FromJsonUtf8(first));
  } catch (const EMapError& e) {
    Fault("written document does not read back:", e.Message());
  }
  if (!again->SameAs(*doc)) Fault("written document reads back different");
  if (again->ToJsonUtf8() != first) Fault("written document writes out different");
  return 0;
}
