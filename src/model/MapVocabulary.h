#pragma once
// The choice values of the map: line types and drawing methods are stored in
// the elements, the settings and the map file as these display strings, and
// compared exactly.

#include <QString>

namespace LineTypes {
inline const QString Plain = QStringLiteral("実線");
inline const QString Road = QStringLiteral("道路");
inline const QString PrivateRailway = QStringLiteral("私鉄線");
// The "JR線" button stores this older name.
inline const QString NationalRailway = QStringLiteral("国鉄線");
inline const QString Station = QStringLiteral("駅");
inline const QString River = QStringLiteral("川");
inline const QString Bridge = QStringLiteral("橋");
inline const QString Signal = QStringLiteral("信号機");
inline const QString Text = QStringLiteral("文字");

// type == name, for the short names above: most types that differ are told
// apart by their length or first code unit without a call.
inline bool Is(const QString& type, const QString& name) {
  const qsizetype n = name.size();
  if (type.size() != n) return false;
  if (n == 0) return true;
  const QChar* a = type.constData();
  const QChar* b = name.constData();
  if (a[0] != b[0]) return false;
  for (qsizetype i = 1; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace LineTypes

namespace DrawModes {
inline const QString Straight = QStringLiteral("直線");
inline const QString Freehand = QStringLiteral("自由曲線");
inline const QString Circle = QStringLiteral("円");
inline const QString Rectangle = QStringLiteral("矩形");
}  // namespace DrawModes
