/*
 * Turns a settings file into TTraceSettings and back, and decodes the picture those settings point
 * to. Both readers load the whole file under a byte limit through ReadRegularFile, let ReadFailure
 * turn its status into a message, and then check the content before handing it on. Errors come
 * back as text prefixed with the path by Named, except for running out of memory, which has its
 * own message. SettingsJson and ReadSettings must stay in step: member names, byte order mark and
 * relative paths written by one are interpreted by the other.
 */
#include "TraceFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <new>

#include "platform/FileOutput.h"
#include "platform/FileRead.h"
#include "platform/OutOfMemory.h"

namespace TraceFile {

namespace {

// Three bytes, the UTF-8 byte order mark: SettingsJson puts it in front and ReadSettings strips it
// before parsing.
const char kBom[] = "\xEF\xBB\xBF";

QString Named(const QString& path, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what);
}

// The reason a file could not be read, or empty when it was.
QString ReadFailure(const TFileRead& read, const QString& tooLarge) {
  // The size message is passed in because the settings file and the picture have different limits.
  // An empty return is what callers take as success.
  switch (read.Status) {
    case TFileReadStatus::Read:
      return QString();
    case TFileReadStatus::NotFound:
      return QStringLiteral("ファイルが見つかりません。");
    case TFileReadStatus::IsFolder:
      return QStringLiteral("フォルダーは開けません。");
    case TFileReadStatus::NotRegular:
      return QStringLiteral("通常のファイルではないため読み込めません。");
    case TFileReadStatus::TooLarge:
      return tooLarge;
    case TFileReadStatus::Failed:
      break;
  }
  return read.Error;
}

QString WrongMember(const QString& name) {
  return QStringLiteral("下絵の設定の \"%1\" が正しくありません。").arg(name);
}

// A number member within [low, high]; absent keeps value. False when the
// member is there but not such a number.
bool ReadNumber(const QJsonObject& root, const QString& name, double low, double high, double& value) {
  const auto it = root.constFind(name);
  if (it == root.constEnd()) return true;
  if (!it->isDouble()) return false;
  const double v = it->toDouble();
  // NaN compares false against both bounds, so it needs the separate finiteness test. The bounds
  // themselves are accepted.
  if (!std::isfinite(v) || v < low || v > high) return false;
  // Assigned only after every check, so a rejected or absent member leaves the caller's default in
  // place.
  value = v;
  return true;
}

}  // namespace

QString SettingsPath(const QString& mapFile) {
  const QFileInfo map(mapFile);
  // completeBaseName drops only the last extension: 駅前.v2.json gives 駅前.v2.下絵.json in the same
  // folder.
  return map.dir().filePath(map.completeBaseName() + QStringLiteral(".下絵.json"));
}

TRead ReadSettings(const QString& path) {
  TRead result;
  TFileReadOptions options;
  options.Limit = MaxSettingsBytes;
  TFileRead read;
  try {
    read = ReadRegularFile(path, options);
  } catch (const std::bad_alloc&) {
    result.Status = TRead::Failed;
    result.Error = OutOfMemoryMessage();
    return result;
  }
  // Status still holds its initial value Missing here, so a map without a traced picture returns
  // with no error text.
  if (read.Status == TFileReadStatus::NotFound) return result;
  // Set to Failed in advance so that each early return below reports failure; only reaching the
  // end changes it to Read. Settings may be partly filled when a later member is rejected, so
  // callers must look at Status first.
  result.Status = TRead::Failed;
  const QString failure = ReadFailure(read, QStringLiteral("下絵の設定ファイルが大きすぎます（64 KiBまでです）。"));
  if (!failure.isEmpty()) {
    result.Error = Named(path, failure);
    return result;
  }
  QByteArray bytes = std::move(read.Bytes);
  if (bytes.startsWith(kBom)) bytes.remove(0, 3);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) {
    // The parser's offset counts from 0 and the message from 1, so an error at offset 0 is
    // reported as byte 1.
    result.Error = Named(path, QStringLiteral("下絵の設定が正しいJSONではありません（%1バイト目）。")
                                   .arg(qint64(error.offset) + 1));
    return result;
  }
  if (!doc.isObject()) {
    result.Error = Named(path, QStringLiteral("下絵の設定がJSONのオブジェクトではありません。"));
    return result;
  }
  const QJsonObject root = doc.object();
  TTraceSettings& s = result.Settings;
  const QJsonValue picture = root.value(QStringLiteral("Picture"));
  // toString gives an empty string for a missing member or one of another type. Picture is the one
  // member that must be present; the others fall back to their defaults.
  const QString name = picture.toString();
  // A name with a NUL would name another file than the one written.
  if (!picture.isString() || name.isEmpty() || name.contains(QChar(0))) {
    result.Error = Named(path, WrongMember(QStringLiteral("Picture")));
    return result;
  }
  const QString folder = QFileInfo(path).absolutePath();
  // cleanPath also resolves "." and ".." parts, so a stored "img/../a.png" becomes a.png in the
  // settings file's folder.
  s.Picture = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + '/' + name);
  // Opacity is an int, while ReadNumber fills a double, so it passes through this local, which
  // starts at the default for an absent member.
  double opacity = s.Opacity;
  const struct {
    const char* Name;
    double Low, High;
    double* Value;
  } numbers[] = {{"X", -MaxOffset, MaxOffset, &s.X},
                 {"Y", -MaxOffset, MaxOffset, &s.Y},
                 {"Scale", MinScale, MaxScale, &s.Scale},
                 {"Opacity", 0, 100, &opacity}};
  for (const auto& n : numbers)
    if (!ReadNumber(root, QString::fromLatin1(n.Name), n.Low, n.High, *n.Value)) {
      result.Error = Named(path, WrongMember(QString::fromLatin1(n.Name)));
      return result;
    }
  // The range check has already kept the value within 0 to 100, so the rounded result fits an int;
  // 49.5 becomes 50.
  s.Opacity = int(std::lround(opacity));
  const auto visible = root.constFind(QStringLiteral("Visible"));
  if (visible != root.constEnd()) {
    if (!visible->isBool()) {
      result.Error = Named(path, WrongMember(QStringLiteral("Visible")));
      return result;
    }
    s.Visible = visible->toBool();
  }
  result.Status = TRead::Read;
  return result;
}

QByteArray SettingsJson(const TTraceSettings& settings, const QString& folder) {
  const QString picture = QDir::cleanPath(QDir::fromNativeSeparators(settings.Picture));
  QString stored = picture;
  if (!folder.isEmpty()) {
    // For the folder /maps, /maps/img/a.png becomes img/a.png and is stored that way, while
    // /scan/a.png becomes ../scan/a.png and stays absolute. The result can itself be absolute when
    // the picture is on another Windows drive.
    const QString relative = QDir(folder).relativeFilePath(picture);
    if (!QDir::isAbsolutePath(relative) && relative != QStringLiteral("..") &&
        !relative.startsWith(QStringLiteral("../")))
      stored = relative;
  }
  QJsonObject root;
  root.insert(QStringLiteral("Picture"), stored);
  root.insert(QStringLiteral("X"), settings.X);
  root.insert(QStringLiteral("Y"), settings.Y);
  root.insert(QStringLiteral("Scale"), settings.Scale);
  root.insert(QStringLiteral("Opacity"), settings.Opacity);
  root.insert(QStringLiteral("Visible"), settings.Visible);
  return QByteArray(kBom) + QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString WriteSettings(const QString& path, const TTraceSettings& settings) {
  try {
    // The bytes are built before the output is opened, so running out of memory here happens
    // before any file work starts.
    const QByteArray bytes = SettingsJson(settings, QFileInfo(path).absolutePath());
    TFileOutput file(path);
    if (!file.OpenFile()) return Named(path, file.Reason());
    file.write(bytes);
    const QString failure = file.Commit();
    return failure.isEmpty() ? QString() : Named(path, failure);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryMessage();
  }
}

QString RemoveSettings(const QString& path) {
  QFile file(path);
  // A file that is already absent counts as removed, and remove is not called for it.
  if (!QFileInfo::exists(path) || file.remove()) return QString();
  return Named(path, file.errorString());
}

TPicture ReadPicture(const QString& path) {
  TPicture result;
  try {
    TFileReadOptions options;
    options.Limit = MaxPictureBytes;
    TFileRead read = ReadRegularFile(path, options);
    const QString failure = ReadFailure(read, QStringLiteral("画像ファイルが大きすぎます（256 MiBまでです）。"));
    if (!failure.isEmpty()) {
      result.Error = Named(path, failure);
      return result;
    }
    // The buffer reads from read.Bytes in place, so those bytes must stay untouched until decoding
    // has finished.
    QBuffer buffer(&read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();  // from the bytes, whatever the name says
    if (format != "png" && format != "jpeg" && format != "bmp") {
      result.Error = Named(path, QStringLiteral("PNG、JPEG、BMPの画像ではありません。"));
      return result;
    }
    const QSize size = reader.size();
    // The size comes from the header, before any pixels are decoded. The product is taken in 64
    // bits because 50000 × 50000 would overflow an int. A format handler that cannot tell the size
    // gives an invalid one, which passes here and is caught by the check after decoding.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels) {
      result.Error = Named(path, QStringLiteral("画像が大きすぎます（%1 × %2 ピクセル。4000万ピクセルまでです）。")
                                     .arg(size.width())
                                     .arg(size.height()));
      return result;
    }
    // Bound: Qt's own limit on the decoded image, raised to hold the largest picture.
    reader.setAllocationLimit(int(MaxPixels * 4 / (1 << 20)) + 64);
    QImage image;
    if (!reader.read(&image) || image.isNull() || qint64(image.width()) * image.height() > MaxPixels) {
      result.Error = Named(path, QStringLiteral("画像が壊れているため読み込めません。"));
      return result;
    }
    // The encoded file is no longer needed; releasing it before the conversion lowers the peak, as
    // the conversion may allocate a second full image.
    read.Bytes.clear();
    result.Image =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.Image.isNull()) result.Error = OutOfMemoryMessage();
  } catch (const std::bad_alloc&) {
    // Drops whatever was assigned so that a failure leaves a null image beside its message.
    result.Image = QImage();
    result.Error = OutOfMemoryMessage();
  }
  return result;
}

}  // namespace TraceFile
