#include "SymbolCatalog.h"

#include <QCryptographicHash>
#include <iterator>

#include "SymbolSheet.h"

namespace SymbolCatalog {

namespace {
// The sheet's symbols, row by row: first the topographic symbols of a local
// map, then the pictograms of guide maps.
const char* const kNames[] = {
    // topographic map symbols
    "市役所",
    "町村役場",
    "官公署",
    "裁判所",
    "税務署",
    "郵便局",
    "警察署",
    "交番",
    "消防署",
    "保健所",
    "病院",
    "小・中学校",
    "高等学校",
    "大学",
    "図書館",
    "博物館・美術館",
    "神社",
    "寺院",
    "老人ホーム",
    "工場",
    "発電所・変電所",
    "灯台",
    "温泉",
    "城跡",
    "史跡・名勝・天然記念物",
    "記念碑",
    "煙突",
    "電波塔",
    "風車",
    "三角点",
    "田",
    "畑",
    "果樹園",
    "茶畑",
    "広葉樹林",
    "針葉樹林",
    "竹林",
    "荒地",
    "港湾",
    "漁港",
    "空港",
    "墓地",
    "水準点",
    "自然災害伝承碑",
    "高塔",
    // guide map pictograms
    "コンビニ",
    "スーパー",
    "ガソリンスタンド",
    "駐車場",
    "バス停",
    "タクシー乗り場",
    "駐輪場",
    "公衆トイレ",
    "公園",
    "薬局",
    "レストラン",
    "喫茶店",
    "銀行",
    "ホテル",
    "住宅",
    "アパート・マンション",
    "現在地",
    "目的地",
    "方位（北）",
    "矢印（上）",
    "矢印（右）",
    "矢印（下）",
    "矢印（左）",
    "踏切",
    "歩道橋",
    "横断歩道",
    "階段",
    "入口",
    "案内所",
    "電話",
    "AED",
    "駅",
    "車椅子",
    "エレベーター",
    "避難場所",
};

constexpr int kCount = int(std::size(kNames));
static_assert(kCount == SheetColumns * SheetRows, "the sheet has one symbol in every cell");
}  // namespace

int Count() { return kCount; }

QString Name(int number) {
  if (number < 1 || number > kCount) return QString();
  return QString::fromUtf8(kNames[number - 1]);
}

int NumberOf(const QString& name) {
  for (int n = 1; n <= kCount; ++n)
    if (Name(n) == name) return n;
  return 0;
}

QString SheetDigest(const QImage& sheet) {
  if (sheet.isNull()) return QString();
  const QImage rgb =
      sheet.format() == QImage::Format_RGB32 ? sheet : sheet.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return QString();
  // A check of content, not of security: MD5 is fast enough to run over a
  // 800 x 4000 sheet when the first tooltip is asked for.
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
  const qsizetype lineBytes = qsizetype(rgb.width()) * 4;
  for (int y = 0; y < rgb.height(); ++y)
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), lineBytes));
  return QString::fromLatin1(hash.result().toHex());
}

bool IsShippedSheet(const QImage& pixels, int rows, const QString& label) {
  if (rows != SheetRows || label.isEmpty() || pixels.isNull()) return false;
  return label == SheetDigest(pixels);
}

bool IsShippedSheet(const SymbolSheet::TSheet& sheet) {
  return IsShippedSheet(sheet.Bitmap.Image(), sheet.Rows, sheet.Label);
}

}  // namespace SymbolCatalog
