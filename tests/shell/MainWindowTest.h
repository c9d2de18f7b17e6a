#pragma once
// A fresh tool window for each test, its dialogs answered by script, and a
// temporary folder for real files.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "editor/MapForm.h"
#include "shell/MainForm.h"

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetDrawingSettings();
    ASSERT_TRUE(FDir.isValid());
    FForm = std::make_unique<TFormMain>();
  }
  void TearDown() override {
    FForm.reset();
    ProcessEvents();
  }

  QString Path(const QString& name) const { return FDir.filePath(name); }
  TFormMap& Map() { return *FForm->MapForm(); }
  // The map window's document as map text.
  QByteArray MapText() const {
    const std::unique_ptr<TMapData> d(FForm->MapForm()->GetMapData());
    return d->ToJsonUtf8();
  }

  QTemporaryDir FDir;
  TScriptedDialogs FDialogs;
  TScopedDialogs FScope{&FDialogs};
  std::unique_ptr<TFormMain> FForm;
};

// A valid map file's bytes: a road from (1, 2) to (3, 4).
inline QByteArray RoadFile() {
  TMapData d;
  d.Lines.Add(MakeLine(QStringLiteral("道路"), {{1, 2}, {3, 4}}));
  return d.ToJsonUtf8();
}
