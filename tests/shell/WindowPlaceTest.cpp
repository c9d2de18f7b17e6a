// The map window opens beside the tool window, or where it hides the least of it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "TestPixels.h"
#include "editor/MapForm.h"
#include "shell/MainForm.h"
#include "shell/WindowPlace.h"

// Checks PlaceBeside on plain rectangles first, with and without room beside the tool window, and
// then that the real windows use it. The last test opens the map window, moves it, closes it and
// opens it again, to show that the computed place serves the first opening and the user's place
// the later one.
TEST(WindowPlaceTest, BesideTheToolWindowWhereTheScreenHasRoom) {
  const QRect screen(0, 0, 1920, 1040);
  const QSize map(816, 489);
  struct TCase {
    const char* Name;
    QRect Tool;
    QPoint Expected;
  };
  // The gap is 8 pixels. Right of the first tool window is 100 + 400 + 8 = 508. In the last case
  // right would end at 1368 + 816 = 2184, past 1920, and left would start at -264, so the map goes
  // to 20 + 400 + 8 = 428.
  const TCase cases[] = {
      {"right", QRect(100, 200, 400, 500), QPoint(508, 200)},
      {"left: no room right", QRect(1500, 100, 400, 500), QPoint(1500 - 8 - 816, 100)},
      {"right, moved up to stay on screen", QRect(100, 800, 400, 200), QPoint(508, 1040 - 489)},
      {"below: no room either side", QRect(560, 20, 800, 400), QPoint(560, 428)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QPoint at = PlaceBeside(c.Tool, map, screen);
    EXPECT_EQ(at, c.Expected);
    EXPECT_TRUE(screen.contains(QRect(at, map)));
    EXPECT_FALSE(QRect(at, map).intersects(c.Tool));
  }
}

TEST(WindowPlaceTest, WithoutRoomItCoversTheLeastOfTheToolWindow) {
  const QRect screen(0, 0, 1024, 700);
  const QRect tool(300, 150, 420, 400);
  const QSize map(816, 489);
  const QPoint at = PlaceBeside(tool, map, screen);
  EXPECT_TRUE(screen.contains(QRect(at, map)));
  const QRect covered = QRect(at, map) & tool;
  // The best of the screen's corners and the places beside pushed onto it.
  for (QPoint p : {QPoint(0, 0), QPoint(208, 0), QPoint(0, 211), QPoint(208, 211)}) {
    // 208 is 1024 - 816 and 211 is 700 - 489, the furthest the map can go. Each of these corners
    // covers 420 by 339 pixels of the tool window, so a tie must be allowed.
    const QRect other = QRect(p, map) & tool;
    EXPECT_LE(int64_t(covered.width()) * covered.height(), int64_t(other.width()) * other.height());
  }
  // A window larger than the screen starts at its corner.
  EXPECT_EQ(PlaceBeside(tool, QSize(3000, 2000), screen), QPoint(0, 0));
}

TEST(WindowPlaceTest, TheMapWindowOpensThereAndKeepsItsPlaceForTheRun) {
  TFormMain main;
  main.show();
  ProcessEvents();
  const QPoint toolAt = main.pos();
  main.StartClick();
  ProcessEvents();
  TFormMap* map = main.MapForm();
  ASSERT_NE(map, nullptr);
  const QRect screen = main.screen()->availableGeometry();
  EXPECT_EQ(map->pos(), PlaceBeside(main.frameGeometry(), map->frameGeometry().size(), screen));
  // An uneven shift, so that the place computed afresh cannot be taken for the remembered one.
  map->move(map->pos() + QPoint(-13, 7));
  const QPoint moved = map->pos();
  map->close();
  ProcessEvents();
  ASSERT_EQ(main.MapForm(), nullptr);
  main.StartClick();
  ProcessEvents();
  ASSERT_NE(main.MapForm(), nullptr);
  EXPECT_EQ(main.MapForm()->pos(), moved);
  EXPECT_EQ(main.pos(), toolAt);
}
