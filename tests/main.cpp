#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "platform/AppPaths.h"

int main(int argc, char** argv) {
  // Headless whatever the environment says.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  // Files the program keeps for the user (recovery copies) go to a test
  // folder of this run's own: the tests of other builds on the machine may
  // run at the same time. A child the run starts shares its folder.
  QStandardPaths::setTestModeEnabled(true);
  const char kRun[] = "TOVELKA_TEST_RUN";
  const bool firstOfRun = !qEnvironmentVariableIsSet(kRun);
  if (firstOfRun) qputenv(kRun, QByteArray::number(QCoreApplication::applicationPid()));
  QCoreApplication::setApplicationName(QCoreApplication::applicationName() + QStringLiteral(".run") +
                                       qEnvironmentVariable(kRun));
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (firstOfRun) QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
  return result;
}
