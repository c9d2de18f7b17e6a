#pragma once
// The map document: lines, symbols and free texts, and the map file format.

#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "ObjectList.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"
#include "MapVocabulary.h"

class TMapLine : public TListElement {
 public:
  QList<TPoint> Points;  // shares storage with copies until written
  QString LineType = LineTypes::Plain;
  QString DrawMode = DrawModes::Freehand;
  QString Text;
  QString FontName = QStringLiteral("MS UI Gothic");
  bool IsVertical = false;
  bool IsFilled = false;
  float FontSize = 16.0f;
  float LineWidth = 10.0f;
  TFontStyles TextStyle = 0;
  TColor TextColor = clBlack;
  TColor FillColor = clWhite;
  TColor LineColor = clBlack;

  TMapLine* Clone() const;
  // Every field equal (points and strings compared by value, floats bit for bit).
  bool SameAs(const TMapLine& other) const;
};

class TMapSymbol : public TListElement {
 public:
  TBitmap Image;  // shares pixels with copies until written
  int32_t SymbolNumber = 0;
  TPoint Location;
  int32_t Width = 32;
  int32_t Height = 32;
  bool IsTransparent = false;

  TMapSymbol* Clone() const;
  // Every field equal and the same picture (shared pixels).
  bool SameAs(const TMapSymbol& other) const;
};

class TMapText : public TListElement {
 public:
  QString Text;
  QString FontName = QStringLiteral("MS UI Gothic");
  TPoint Location;
  float FontSize = 16.0f;
  float Angle = 0.0f;
  TColor TextColor = clBlack;
  TFontStyles TextStyle = 0;
  bool IsVertical = false;

  TMapText* Clone() const;
  bool SameAs(const TMapText& other) const;
};

// A failure with a message for the user (the map file reader raises it).
class EMapError : public std::runtime_error {
 public:
  explicit EMapError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Bound: map text (or a map file) larger than this is refused before parsing;
// a document that would write out larger is refused when read, so whatever
// opens can be saved.
constexpr int64_t MaxMapJsonBytes = int64_t(256) << 20;
// Bound: a map of more lines, symbols and texts together is refused when
// read, so that reading, drawing and saving any map it accepts takes at most
// about 3 times its size plus 150 MB (an element takes 130 to 230 bytes: the
// bound in the smallest lines takes about 70 MB).
constexpr int64_t MaxMapElements = 300000;

// The bounds a map is read within (tests pass smaller ones).
struct TMapBounds {
  int64_t TextBytes = MaxMapJsonBytes;  // the text read, and the text it writes
  int64_t Elements = MaxMapElements;
};

class TMapData {
 public:
  TObjectList<TMapLine> Lines;
  TObjectList<TMapSymbol> Symbols;
  TObjectList<TMapText> Texts;

  TMapData() = default;
  TMapData(const TMapData&) = delete;
  TMapData& operator=(const TMapData&) = delete;
  TMapData(TMapData&&) = default;
  TMapData& operator=(TMapData&&) = default;

  TMapData* Clone() const;
  // Changes whenever an element is added, removed or touched (see
  // TObjectList): the same revision means the same document.
  uint64_t Revision() const { return std::max({Lines.Revision(), Symbols.Revision(), Texts.Revision()}); }
  // Lets go of the handles kept beside the elements for undo snapshots.
  void ForgetSnapshots() const {
    Lines.ForgetFrozen();
    Symbols.ForgetFrozen();
    Texts.ForgetFrozen();
  }
  // Every element equal, in the same order.
  bool SameAs(const TMapData& other) const;

  // The document as map file text (JSON, CR LF, two blanks per level).
  QString ToJson() const;
  // The same as UTF-8 bytes (no byte-order mark), for the file commands.
  QByteArray ToJsonUtf8() const;
  // The size of ToJsonUtf8(), worked out without writing it.
  int64_t JsonSize() const;
  // A new document from map file text; throws EMapError on failure.
  static TMapData* FromJson(const QString& json);
  // The same from UTF-8 bytes (no byte-order mark); avoids a round trip
  // through UTF-16 for the file commands.
  static TMapData* FromJsonUtf8(const QByteArray& utf8, const TMapBounds& bounds = TMapBounds());
};

// The message for text that is not a map document.
inline QString InvalidMapJsonMessage() { return QStringLiteral("地図JSONが不正です。"); }

inline QString MapJsonTooLargeMessage() { return QStringLiteral("地図ファイルが大きすぎます。"); }
inline QString MapTooLargeToOpenMessage() {
  return QStringLiteral("地図が大きすぎるため開けません（保存すると地図ファイルが256 MiBを超えます）。");
}
inline QString MapTooManyElementsMessage() {
  return QStringLiteral("地図の要素が多すぎるため開けません（線・記号・文字は合わせて%1個までです）。")
      .arg(MaxMapElements);
}

// Colour and style encodings of the map file.
int32_t ColorToArgb(TColor color);
TColor ArgbToColor(int32_t argb);
int32_t StylesToInt(TFontStyles styles);
TFontStyles IntToStyles(int32_t value);
