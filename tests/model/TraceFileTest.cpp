// The settings file of the picture traced over, and the picture itself:
// both outside input, read back from real files.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "FileSizeLimit.h"
#include "TestUtil.h"
#include "model/TraceFile.h"

namespace {

// Drives TraceFile through real files, so that parsing, path handling and failures on disk are
// checked together. Tests put bytes, or a folder, under a name in a temporary folder, call
// TraceFile, then compare the status, message and values it returns. GoogleTest builds a new
// fixture object per test, so the folder is never shared between tests. Two derived fixtures run
// tables of bad settings and bad pictures through one body each, with picture bytes supplied by
// the small helpers.
class TraceFileTest : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  QTemporaryDir FDir;
};

// The header of a 24-bit BMP of w x h pixels, without its pixels.
QByteArray BmpHeader(int32_t w, int32_t h) {
  // 14 bytes of file header and 40 of image header make 54. Fields not set below stay zero, which
  // for the compression field means plain uncompressed pixels.
  QByteArray b(54, '\0');
  // Offsets such as 2 and 10 are not multiples of four, so the value goes through qToLittleEndian
  // into raw bytes instead of being stored through an integer pointer. The byte order is then the
  // same on every host.
  auto put32 = [&](int at, uint32_t v) { qToLittleEndian<uint32_t>(v, b.data() + at); };
  auto put16 = [&](int at, uint16_t v) { qToLittleEndian<uint16_t>(v, b.data() + at); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  put16(26, 1);
  put16(28, 24);
  return b;
}

// The result of save is not looked at, so the format must be one Qt can write here: an empty array
// would mean "no file at all" in the table of bad pictures.
QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Width and height differ, so a size check also notices the two being swapped.
QImage Sample() {
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(QColor(40, 90, 200));
  return image;
}

}  // namespace

// Only the last extension is cut: a.b.json keeps its ".b", and a name without an extension just
// gains the suffix.
TEST_F(TraceFileTest, SettingsPathIsTheMapsNameWithoutItsExtension) {
  EXPECT_EQ(TraceFile::SettingsPath(QStringLiteral("/m/駅前.json")), QStringLiteral("/m/駅前.下絵.json"));
  EXPECT_EQ(TraceFile::SettingsPath(QStringLiteral("/m/a.b.json")), QStringLiteral("/m/a.b.下絵.json"));
  EXPECT_EQ(TraceFile::SettingsPath(QStringLiteral("/m/地図")), QStringLiteral("/m/地図.下絵.json"));
}

// The picture's path is kept relative to the map's folder when it lies in
// it, so that the folder can be moved whole; otherwise as it is.
TEST_F(TraceFileTest, SettingsRoundTripWithThePicturePathRelativeInsideTheFolder) {
  // A second temporary folder gives a path that is surely outside the one holding the settings
  // file.
  QTemporaryDir elsewhere;
  const struct {
    QString Picture;
    QString Stored;
  } cases[] = {
      {Path(QStringLiteral("写真/scan.png")), QStringLiteral("写真/scan.png")},
      {Path(QStringLiteral("scan.png")), QStringLiteral("scan.png")},
      {elsewhere.filePath(QStringLiteral("scan.png")), elsewhere.filePath(QStringLiteral("scan.png"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored.toStdString());
    TTraceSettings s;
    s.Picture = c.Picture;
    // -12.5, 340 and 0.25 are exact in binary, so the comparison after the trip through text does
    // not hinge on rounding.
    s.X = -12.5;
    s.Y = 340;
    s.Scale = 0.25;
    s.Opacity = 75;
    s.Visible = false;
    const QString path = Path(QStringLiteral("駅前.下絵.json"));
    ASSERT_EQ(TraceFile::WriteSettings(path, s), QString());
    // The raw text is checked because a round trip alone would also pass if the absolute path were
    // stored. This also fixes the single space after the colon.
    EXPECT_TRUE(ReadFileBytes(path).contains("\"Picture\": \"" + c.Stored.toUtf8() + "\""));
    const TraceFile::TRead read = TraceFile::ReadSettings(path);
    ASSERT_EQ(read.Status, TraceFile::TRead::Read) << read.Error.toStdString();
    // Reading must undo the shortening: "写真/scan.png" comes back as the full path under the
    // settings file's folder.
    EXPECT_EQ(read.Settings, s);
  }
}

TEST_F(TraceFileTest, AbsentMembersTakeTheirDefaultsAndNoFileIsNoError) {
  EXPECT_EQ(TraceFile::ReadSettings(Path(QStringLiteral("none.下絵.json"))).Status, TraceFile::TRead::Missing);
  // The three leading bytes are the UTF-8 byte order mark, which the reader must accept before the
  // JSON.
  WriteFileBytes(Path(QStringLiteral("a.下絵.json")), "\xEF\xBB\xBF{\"Picture\": \"p.png\"}");
  const TraceFile::TRead read = TraceFile::ReadSettings(Path(QStringLiteral("a.下絵.json")));
  ASSERT_EQ(read.Status, TraceFile::TRead::Read) << read.Error.toStdString();
  // Only Picture is set, so the expected defaults follow TTraceSettings itself and need no copy
  // here.
  TTraceSettings expected;
  expected.Picture = Path(QStringLiteral("p.png"));
  EXPECT_EQ(read.Settings, expected);
}

// One row of the table. Name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct BadSettings {
  const char* Name;
  QByteArray Text;
  const char* Says;  // part of the message
};

class TraceFileBadSettings : public TraceFileTest, public testing::WithParamInterface<BadSettings> {};

TEST_P(TraceFileBadSettings, GiveAMessageNamingTheFileAndTheFault) {
  const QString path = Path(QStringLiteral("駅前.下絵.json"));
  WriteFileBytes(path, GetParam().Text);
  const TraceFile::TRead read = TraceFile::ReadSettings(path);
  EXPECT_EQ(read.Status, TraceFile::TRead::Failed);
  EXPECT_TRUE(read.Error.contains(QStringLiteral("駅前.下絵.json"))) << read.Error.toStdString();
  EXPECT_TRUE(read.Error.contains(QString::fromUtf8(GetParam().Says))) << read.Error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFileBadSettings,
    testing::Values(BadSettings{"NotJson", "{\"Picture\": ", "JSON"},
                    BadSettings{"TextAfterTheObject", "{\"Picture\": \"p.png\"} x", "JSON"},
                    BadSettings{"NotUtf8", "{\"Picture\": \"\xFF\xFE.png\"}", "JSON"},
                    BadSettings{"Empty", "", "JSON"},
                    BadSettings{"AnArray", "[{\"Picture\": \"p.png\"}]", "オブジェクト"},
                    BadSettings{"NoPicture", "{\"X\": 1}", "\"Picture\""},
                    BadSettings{"PictureANumber", "{\"Picture\": 5}", "\"Picture\""},
                    BadSettings{"PictureEmpty", "{\"Picture\": \"\"}", "\"Picture\""},
                    BadSettings{"PictureWithNul", "{\"Picture\": \"p.png\\u0000.txt\"}", "\"Picture\""},
                    BadSettings{"XAString", "{\"Picture\": \"p.png\", \"X\": \"3\"}", "\"X\""},
                    BadSettings{"YFarAway", "{\"Picture\": \"p.png\", \"Y\": 1e12}", "\"Y\""},
                    BadSettings{"ScaleZero", "{\"Picture\": \"p.png\", \"Scale\": 0}", "\"Scale\""},
                    BadSettings{"ScaleHuge", "{\"Picture\": \"p.png\", \"Scale\": 1e300}", "\"Scale\""},
                    BadSettings{"ScaleBeyondDoubles", "{\"Picture\": \"p.png\", \"Scale\": 1e400}", ""},
                    BadSettings{"OpacityAbove100", "{\"Picture\": \"p.png\", \"Opacity\": 150}", "\"Opacity\""},
                    BadSettings{"OpacityNull", "{\"Picture\": \"p.png\", \"Opacity\": null}", "\"Opacity\""},
                    BadSettings{"VisibleAString", "{\"Picture\": \"p.png\", \"Visible\": \"yes\"}", "\"Visible\""},
                    BadSettings{"TooLarge",
                                "{\"Picture\": \"p.png\", \"Pad\": \"" + QByteArray(70000, 'x') + "\"}",
                                "大きすぎます"}),
    [](const testing::TestParamInfo<BadSettings>& info) { return std::string(info.param.Name); });

// The name exists but is no file, so the answer must be Failed and not Missing, which stands for
// no settings at all.
TEST_F(TraceFileTest, SettingsThatAreAFolderAreRefused) {
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("a.下絵.json")));
  const TraceFile::TRead read = TraceFile::ReadSettings(Path(QStringLiteral("a.下絵.json")));
  EXPECT_EQ(read.Status, TraceFile::TRead::Failed);
  EXPECT_FALSE(read.Error.isEmpty());
}

TEST_F(TraceFileTest, AFailedWriteLeavesThePreviousSettingsFile) {
  const QString path = Path(QStringLiteral("駅前.下絵.json"));
  const QByteArray before = "{\"Picture\": \"old.png\"}";
  WriteFileBytes(path, before);
  TTraceSettings s;
  s.Picture = Path(QStringLiteral("new.png"));
  QString failure;
  {
    // The "Picture": "new.png" member alone takes 20 characters, so 16 cannot hold the new
    // settings. The block keeps the limit away from the checks and the write that follow.
    TFileSizeLimit limit(16);
    failure = TraceFile::WriteSettings(path, s);
  }
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_EQ(ReadFileBytes(path), before);
  // The listing must hold the old file alone: a failed write may not leave a partial or temporary
  // file beside it.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("駅前.下絵.json")});
  // A folder that is not there: nothing written, a message.
  EXPECT_FALSE(TraceFile::WriteSettings(Path(QStringLiteral("no/such.下絵.json")), s).isEmpty());
}

// The last case stores PNG bytes under a .jpg name, so a reader choosing its decoder by extension
// would fail. Only sizes are compared, as JPEG does not keep exact pixels.
TEST_F(TraceFileTest, PicturesAreReadByTheirContentsWhateverTheirNames) {
  const struct {
    const char* Format;
    const char* Name;
  } cases[] = {{"PNG", "a.png"}, {"JPEG", "b.jpg"}, {"BMP", "c.bmp"}, {"PNG", "d.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(Path(QString::fromLatin1(c.Name)), Encoded(Sample(), c.Format));
    const TraceFile::TPicture p = TraceFile::ReadPicture(Path(QString::fromLatin1(c.Name)));
    EXPECT_EQ(p.Error, QString());
    EXPECT_EQ(p.Image.size(), QSize(30, 20));
  }
}

struct BadPicture {
  const char* Name;
  QByteArray Bytes;  // empty: no file at all
  const char* Says;
};

class TraceFileBadPicture : public TraceFileTest, public testing::WithParamInterface<BadPicture> {};

TEST_P(TraceFileBadPicture, GivesAMessageNamingThePicture) {
  const QString path = Path(QStringLiteral("scan.png"));
  // With no bytes nothing is written, and ReadPicture meets a path that does not exist.
  if (!GetParam().Bytes.isEmpty()) WriteFileBytes(path, GetParam().Bytes);
  const TraceFile::TPicture p = TraceFile::ReadPicture(path);
  EXPECT_TRUE(p.Image.isNull());
  EXPECT_TRUE(p.Error.contains(QStringLiteral("scan.png"))) << p.Error.toStdString();
  EXPECT_TRUE(p.Error.contains(QString::fromUtf8(GetParam().Says))) << p.Error.toStdString();
}

// The first 60 bytes of a PNG still hold its signature and header, so the Truncated row is known
// as a PNG and must be reported as damaged, not as another format. The Huge row claims 8000 x
// 6000, or 48 million pixels, in a 54-byte file: the size has to be judged from the header, before
// missing pixels are reported as damage.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFileBadPicture,
    testing::Values(BadPicture{"Missing", QByteArray(), "見つかりません"},
                    BadPicture{"Text", "not a picture at all", "PNG、JPEG、BMPの画像ではありません"},
                    BadPicture{"AnotherFormat", Encoded(Sample(), "PPM"), "PNG、JPEG、BMPの画像ではありません"},
                    BadPicture{"Truncated", Encoded(Sample(), "PNG").left(60), "壊れている"},
                    BadPicture{"Huge", BmpHeader(8000, 6000), "大きすぎます"}),
    [](const testing::TestParamInfo<BadPicture>& info) { return std::string(info.param.Name); });

TEST_F(TraceFileTest, APictureThatIsAFolderIsRefused) {
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("scan.png")));
  const TraceFile::TPicture p = TraceFile::ReadPicture(Path(QStringLiteral("scan.png")));
  EXPECT_TRUE(p.Image.isNull());
  // The message must name the folder as the cause, so that it differs from those for a missing or
  // damaged picture.
  EXPECT_TRUE(p.Error.contains(QStringLiteral("フォルダー")));
}
