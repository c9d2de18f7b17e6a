// The outcomes of the reader that lexed inside RapidJSON's parser, recorded
// on 450 generated texts (mutations of small maps: values of other kinds,
// duplicate and escaped keys, cuts, stray bytes): the message, or "ok" and
// the SHA-1 of the document written out again. The reader that replaced it
// must give each of them unchanged.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <vector>

#include "model/MapModel.h"

namespace {

// The fixture writes each text with the bytes outside printable ASCII as
// \xNN and the backslash as "\\".
QByteArray Unescape(const QByteArray& s) {
  QByteArray out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
    } else if (s[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      out += char(s.mid(i + 2, 2).toInt(nullptr, 16));
      i += 3;
    }
  }
  return out;
}

}  // namespace

TEST(MapFileRead, OutcomesOfTheEarlierReaderHold) {
  QFile file(QStringLiteral(TOVELKA_TEST_DIR "/model/fixtures/reader-outcomes.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int cases = 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const qsizetype tab = line.lastIndexOf('\t');
    ASSERT_GT(tab, 0);
    const QByteArray bytes = Unescape(line.left(tab));
    const QString expected = QString::fromUtf8(line.mid(tab + 1));
    SCOPED_TRACE(line.left(tab).toStdString());
    // In a buffer of its exact size: a read past the end shows under
    // AddressSanitizer.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    QString outcome;
    try {
      const std::unique_ptr<TMapData> d(
          TMapData::FromJsonUtf8(QByteArray::fromRawData(exact.data(), qsizetype(exact.size()))));
      outcome = QStringLiteral("ok ") + QCryptographicHash::hash(d->ToJsonUtf8(), QCryptographicHash::Sha1).toHex();
    } catch (const EMapError& e) {
      outcome = e.Message();
    }
    EXPECT_EQ(outcome.toStdString(), expected.toStdString());
    ++cases;
  }
  EXPECT_EQ(cases, 450);
}
