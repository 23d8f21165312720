// SPDX-License-Identifier: GPL-3.0-or-later
// The search window as a reader uses it: typing, reading the places found, choosing one; and the
// chapter window it leads to, opened at the place.
#include "shared_windows/search_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "chapter_window/chapter_window.h"
#include "chapter_window/commentary_box.h"
#include "chapter_window/verse_picture.h"
#include "content/chapter_catalogue.h"
#include "qt_support/conversions.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"
#include "tests/support/qt_image_readers.h"
#include "tests/support/verse_picture_pixels.h"

namespace nadrasil {
namespace {

using testing::Contrast;
using testing::FakeAudioOutput;
using testing::GroundOfRow;
using testing::IsInk;
using testing::Luminance;
using testing::PictureRowHeight;
using testing::RowGround;
using testing::RowTop;
using testing::WithModalWindow;

// Chapter 3's second line, as the book has it: the word is written with a tatweel.
const QString Chapter3Title = QString::fromUtf16(u"حكم الساكن قبل الهمز");
const QString WordInBook = QString::fromUtf16(u"التـعريف");
const QString WordTyped = QString::fromUtf16(u"التعريف");

// A word of a verse, the verse's row in its chapter's verse picture and one of its half-lines, as
// the book's verse table has them.
struct VerseHit {
  const char16_t* typed;
  int chapter;
  int row;
  const char16_t* halfLine;
};
const VerseHit VerseHits[] = {
    {u"المعارج", 0, 3, u"يَرْقَى بِهِ القَارِئُ فِي المَعَارِجِ"},  // between rows, in the introduction
    {u"محقق", 3, 2, u"وَالهَمْزُ فِي أَوَّلِهِ مُحَقَّقُ"},           // the last row, the empty frame below
};

// The picture shown against the stored one, with verse row `row` outlined: nothing else changed,
// an outline closed round the row that stands out from the row's ground by 3:1 at least, and
// every pixel of the verse's ink as it was.
void ExpectOnlyRowOutlined(const QImage& shown, const QImage& stored, int row) {
  ASSERT_EQ(shown.size(), stored.size());
  const int top = RowTop(row);
  const int bottom = top + PictureRowHeight;
  const RowGround rowGround = GroundOfRow(stored, row);
  ASSERT_GT(rowGround.pixels, 1000);
  const double ground = rowGround.usual;

  const auto changed = [&](int x, int y) { return shown.pixel(x, y) != stored.pixel(x, y); };
  int elsewhere = 0, inkCovered = 0;
  double weakest = 21;
  for (int y = 0; y < stored.height(); ++y)
    for (int x = 0; x < stored.width(); ++x) {
      if (!changed(x, y)) continue;
      if (y < top || y >= bottom) {
        ++elsewhere;
        continue;
      }
      weakest = std::min(weakest, Contrast(Luminance(shown.pixel(x, y)), ground));
      inkCovered += IsInk(stored, x, y);
    }
  EXPECT_EQ(elsewhere, 0) << "every other row as stored";
  EXPECT_EQ(inkCovered, 0) << "the verse's ink as stored";
  EXPECT_GE(weakest, 3.0) << "the outline against the row's ground";
  // Closed: along the row's top and bottom edges and down both of its ends.
  constexpr int Edge = 4;
  const auto changedIn = [&](QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (changed(x, y)) return true;
    return false;
  };
  int gaps = 0;
  for (int x = 0; x < stored.width(); ++x)
    gaps += !changedIn(QRect(x, top, 1, Edge)) + !changedIn(QRect(x, bottom - Edge, 1, Edge));
  for (int y = top; y < bottom; ++y)
    gaps += !changedIn(QRect(0, y, Edge, 1)) + !changedIn(QRect(stored.width() - Edge, y, Edge, 1));
  EXPECT_EQ(gaps, 0) << "an outline all round the row";
}

// Types the text as key presses carrying Arabic characters (QTest's own typing knows only ASCII).
void Type(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), {});
    QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), {});
  }
}

class SearchWindowTest : public ::testing::Test {
 protected:
  // Types into a fresh search window, lets `inspect` look, then presses `key` in the field.
  std::optional<BookPlace> TypeAndPress(const QString& typed, Qt::Key key,
                                        const std::function<void(SearchWindow&)>& inspect) {
    SearchWindow window(store_, nullptr);
    std::optional<BookPlace> chosen;
    WithModalWindow([&] { chosen = window.Choose(); },
                    [&](QWidget*) {
                      EXPECT_TRUE(QTest::qWaitFor([&] { return window.QueryField()->hasFocus(); }));
                      Type(window.QueryField(), typed);
                      if (inspect) inspect(window);
                      QTest::keyClick(window.windowHandle(), key);
                    });
    return chosen;
  }

  const ContentStore store_;
  FakeAudioOutput output_;
  testing::FakeAudioInput input_;
};

TEST_F(SearchWindowTest, ListsEachPlaceWithItsChapterAndLineAndChoosesOneWithEnter) {
  const auto chosen = TypeAndPress(WordTyped, Qt::Key_Return, [](SearchWindow& window) {
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"بحث"));
    ASSERT_GE(window.Places()->count(), 1);
    const QString first = window.Places()->item(0)->text();
    EXPECT_TRUE(first.startsWith(Chapter3Title)) << first.toStdString();
    EXPECT_TRUE(first.contains(QString::fromUtf16(u"السطر 2"))) << first.toStdString();
    EXPECT_TRUE(first.contains(WordInBook)) << first.toStdString();
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->Chapter(), 3);
  ASSERT_TRUE(chosen->Within().has_value());
  const auto* place = std::get_if<CommentaryPlace>(&*chosen->Within());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->line, 1);
  EXPECT_EQ(place->end - place->begin, static_cast<std::size_t>(WordInBook.size()));
}

// Down goes from the field to the list, where the arrows then move along the places; Enter there
// chooses the place selected.
TEST_F(SearchWindowTest, DownGoesToTheListWhereTheArrowsMoveAndEnterChoosesThePlaceSelected) {
  const std::u16string_view common = u"من";
  const SearchableBook book(BookSearchSources(store_));
  const std::vector<BookHit> hits = book.Find(common);
  ASSERT_GE(hits.size(), 3u);
  const auto chosen =
      TypeAndPress(QString::fromUtf16(common.data(), static_cast<qsizetype>(common.size())),
                   Qt::Key_Return, [](SearchWindow& window) {
                     QTest::keyClick(window.windowHandle(), Qt::Key_Down);
                     EXPECT_TRUE(window.Places()->hasFocus());
                     EXPECT_EQ(window.Places()->currentRow(), 0) << "the first place, still";
                     QTest::keyClick(window.windowHandle(), Qt::Key_Down);
                     EXPECT_EQ(window.Places()->currentRow(), 1);
                   });
  EXPECT_EQ(chosen, book.PlaceOf(hits[1]));
}

TEST_F(SearchWindowTest, NothingFoundAndNothingTypedListNothingAndChooseNothing) {
  for (const QString& typed : {QString::fromUtf16(u"غيرموجود"), QString()}) {
    const auto chosen = TypeAndPress(typed, Qt::Key_Return, [&](SearchWindow& window) {
      EXPECT_EQ(window.Places()->count(), 0);
      if (!typed.isEmpty()) {
        EXPECT_EQ(window.findChild<QLabel*>("count")->text(), QString::fromUtf16(u"لا نتائج"));
      }
    });
    EXPECT_FALSE(chosen.has_value()) << typed.toStdString();
  }
  EXPECT_FALSE(TypeAndPress(WordTyped, Qt::Key_Escape, {}).has_value()) << "Esc chooses nothing";
}

TEST_F(SearchWindowTest, AChapterOpenedAtAPlaceShowsItSelectedInViewWithTheFocus) {
  const auto chosen = TypeAndPress(WordTyped, Qt::Key_Return, {});
  ASSERT_TRUE(chosen.has_value());
  ChapterWindow chapter(store_, output_, input_);
  WithModalWindow([&] { chapter.Open(*chosen, nullptr); },
                  [&](QWidget* window) {
                    auto* box = window->findChild<CommentaryBox*>();
                    ASSERT_NE(box, nullptr);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
                    EXPECT_EQ(box->textCursor().selectedText(), WordInBook);
                    EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect()));
                  });
}

// A verse chosen among the places found opens its chapter with its row outlined on the verse
// picture and the verse named to a screen reader by the control that has the focus, the one that
// plays it; a play, or closing the window, ends both.
TEST_F(SearchWindowTest, AVerseFoundOpensOutlinedAndNamedUntilTheNextPlay) {
  const QString howToPlay =
      QString::fromUtf16(u"انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة");
  for (const VerseHit& hit : VerseHits) {
    SCOPED_TRACE(hit.chapter);
    const QString place = ToQString(EntryAt(hit.chapter)->Title).trimmed() +
                          QString::fromUtf16(u"، البيت %1:").arg(hit.row);
    const auto chosen =
        TypeAndPress(QString::fromUtf16(hit.typed), Qt::Key_Return, [&](SearchWindow& window) {
          for (int i = 0; i < window.Places()->count(); ++i)
            if (window.Places()->item(i)->text().startsWith(place)) {
              window.Places()->setCurrentRow(i);
              return;
            }
          ADD_FAILURE() << "not listed: " << place.toStdString();
        });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->Chapter(), hit.chapter);
    ASSERT_TRUE(chosen->Within().has_value());
    const auto* verse = std::get_if<VersePlace>(&*chosen->Within());
    ASSERT_NE(verse, nullptr);
    EXPECT_EQ(verse->row, hit.row);

    const QImage stored =
        testing::QtReadJpeg(store_.AssetBytes({AssetKind::VerseImage, hit.chapter}))
            .convertToFormat(QImage::Format_RGB32);
    const QString halfLine = QString::fromUtf16(hit.halfLine);
    ChapterWindow chapter(store_, output_, input_);
    const auto shown = [](QWidget* window) {
      return window->findChild<QWidget*>("Image1")->grab().toImage().convertToFormat(
          QImage::Format_RGB32);
    };
    WithModalWindow([&] { chapter.Open(*chosen, nullptr); },
                    [&](QWidget* window) {
                      QWidget* control = window->findChild<QWidget*>("OLE1");
                      ASSERT_NE(control, nullptr);
                      ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
                      ExpectOnlyRowOutlined(shown(window), stored, hit.row);

                      QAccessibleInterface* told = QAccessible::queryAccessibleInterface(control);
                      ASSERT_NE(told, nullptr);
                      EXPECT_TRUE(told->text(QAccessible::Description).contains(halfLine))
                          << told->text(QAccessible::Description).toStdString();

                      // The double-click's play, which marks no verse, still ends the outline.
                      QTest::keyClick(control, Qt::Key_Return);
                      EXPECT_TRUE(shown(window) == stored) << "the stored picture after a play";
                      EXPECT_EQ(told->text(QAccessible::Description).toStdString(),
                                howToPlay.toStdString());
                    });
    WithModalWindow([&] { chapter.Open(BookPlace::At(chosen->Chapter()).value(), nullptr); },
                    [&](QWidget* window) {
                      EXPECT_TRUE(shown(window) == stored) << "the stored picture on reopening";
                    });
  }
}

// Whichever verse a search finds, its outline leaves the verse's ink and the other rows alone.
TEST(FoundVerseOutline, EveryVerseRowOfTheBookIsOutlinedClearOfItsInk) {
  const ContentStore store;
  for (const ChapterEntry& entry : Catalogue()) {
    const QImage stored =
        testing::QtReadJpeg(store.AssetBytes({AssetKind::VerseImage, entry.Number}))
            .convertToFormat(QImage::Format_RGB32);
    VersePicture picture(QPixmap::fromImage(stored), nullptr);
    picture.resize(stored.size());
    const int rows = static_cast<int>(store.VersesOf(entry.Number).size());
    ASSERT_GE(rows, 1);
    for (int row = 1; row <= rows; ++row) {
      SCOPED_TRACE(std::to_string(entry.Number) + ", row " + std::to_string(row));
      picture.SetFound(row);
      ExpectOnlyRowOutlined(picture.grab().toImage().convertToFormat(QImage::Format_RGB32), stored,
                            row);
    }
  }
}

// Ctrl+F in a chapter window opens the search over it; the place chosen there is where the window
// is left for.
TEST_F(SearchWindowTest, CtrlFInAChapterWindowLeavesItForThePlaceChosen) {
  ChapterWindow chapter(store_, output_, input_);
  std::optional<BookPlace> request;
  QString searchTitle;
  bool asked = false;
  // Keys are sent from a timer of their own: the search window's modal loop, which Ctrl+F starts,
  // must not run inside the probe, which could then not see it.
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Keys come to it once it is the active window.
    if (!modal || !modal->isVisible() || !modal->isActiveWindow()) return;
    if (auto* search = qobject_cast<SearchWindow*>(modal)) {
      probe.stop();
      searchTitle = search->windowTitle();
      Type(search->QueryField(), WordTyped);
      QTest::keyClick(search->windowHandle(), Qt::Key_Return);
    } else if (!asked) {
      asked = true;
      QTimer::singleShot(0, modal, [modal] {
        QTest::keyClick(modal->windowHandle(), Qt::Key_F, Qt::ControlModifier);
      });
    }
  });
  probe.start();
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  safety.start(10000);
  request = chapter.Open(BookPlace::At(7).value(), nullptr);
  EXPECT_EQ(searchTitle, QString::fromUtf16(u"بحث"));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->Chapter(), 3);
  EXPECT_TRUE(request->Within().has_value());
}

}  // namespace
}  // namespace nadrasil
