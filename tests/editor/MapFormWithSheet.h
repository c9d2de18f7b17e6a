#pragma once
// A map window whose symbol sheet is a 20-row sheet with numbered colours,
// laid out in a temporary folder taken for the program's own.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "TestUtil.h"
#include "editor/MapForm.h"
#include "platform/AppPaths.h"

class MapFormWithSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    QImage sheet(400, 600, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    for (int n = 0; n < 80; ++n)  // each cell gets its own colour at its top-left pixel
      sheet.setPixel((n % 4) * 100, (n / 4) * 30, qRgb(n + 1, 0, 0));
    ASSERT_TRUE(sheet.save(FDir.path() + QStringLiteral("/記号１.png")));
    AppPaths::SetExeDirOverride(FDir.path());
    FForm = std::make_unique<TFormMap>();
  }
  void TearDown() override {
    FForm.reset();
    AppPaths::SetExeDirOverride(QString());
  }
  QTemporaryDir FDir;
  std::unique_ptr<TFormMap> FForm;
};
