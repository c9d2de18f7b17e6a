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
}  // namespace LineTypes

namespace DrawModes {
inline const QString Straight = QStringLiteral("直線");
inline const QString Freehand = QStringLiteral("自由曲線");
inline const QString Circle = QStringLiteral("円");
inline const QString Rectangle = QStringLiteral("矩形");
}  // namespace DrawModes
