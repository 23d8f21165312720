// SPDX-License-Identifier: GPL-3.0-or-later
// The program's application object: its command line and its last resort for unexpected errors.
// Runs with a ReaderApplication of its own (see main below), started with Qt options that would
// change the program if they were obeyed.
#include "app/reader_application.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/reader.h"
#include "app/unexpected_error.h"
#include "content/content_store.h"
#include "main_window/main_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"

namespace nadrasil {
namespace {

// The raw command line, copied in main before the application object is made.
std::vector<std::string> process_arguments;

bool StartedWith(const char* argument) {
  return std::find(process_arguments.begin(), process_arguments.end(), argument) !=
         process_arguments.end();
}

TEST(ReaderApplication, IgnoresEveryArgumentQtsOwnIncluded) {
  // Skipped unless the process was started with -reverse.
  if (!StartedWith("-reverse")) GTEST_SKIP() << "run with -reverse to see it ignored";
  // The application's arguments hold only the program name, so neither the Qt option nor any other
  // argument reaches it.
  EXPECT_EQ(QCoreApplication::arguments(), QStringList{"nadrasil"});
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

  const ContentStore store;
  testing::FakeAudioOutput output;
  testing::FakeAudioInput input;
  MainWindow window(store, output, input);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Nadrasil") << "-title is ignored";
  EXPECT_EQ(window.geometry(), QRect(110, 68, 572, 447)) << "-geometry is ignored";
  EXPECT_EQ(window.findChild<QWidget*>("mnuViewOptions")->geometry(), QRect(400, 16, 153, 33))
      << "nothing is mirrored";
}

// Answers the message box the error brings up, saying on standard error what it showed.
void AnswerMessageBoxes(QTimer& timer) {
  // Polls every 10 ms for a modal message box and accepts it, so the error path can run to its
  // end.
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Printed to standard error, where the death tests' patterns look for it.
    std::fprintf(stderr, "message box [%s]: %s\n",
                 box->icon() == QMessageBox::NoIcon ? "plain" : "with icon",
                 box->text().toStdString().c_str());
    box->accept();
  });
  timer.start();
}

// Opens chapter 5 from a store whose verse picture of chapter 5 is broken.
[[noreturn]] void OpenChapterWithBrokenPicture() {
  static const std::uint8_t junk[] = "no picture here";
  AssetTable assets = EmbeddedAssets();
  // The text is no picture; sizeof counts its terminating zero byte too.
  assets[*AssetIndex({AssetKind::VerseImage, 5})] = Bytes(junk, sizeof junk);
  const ContentStore store(assets);
  testing::FakeAudioOutput output;
  testing::FakeAudioInput input;
  MainWindow window(store, output, input);
  window.show();
  QTimer answer;
  AnswerMessageBoxes(answer);
  // Posted with a zero delay so the click, and the error it leads to, happen inside the event loop
  // started below.
  QTimer::singleShot(
      0, [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(476, 240)); });
  QApplication::exec();
  // Reached only if the loop ends normally; status 0 then fails the test, which expects
  // UnexpectedErrorStatus.
  std::fprintf(stderr, "the event loop ended\n");
  std::exit(0);
}

TEST(UnexpectedErrorDeathTest, ABrokenAssetEndsTheProgramWithAPlainMessage) {
  // The error line must come on standard error before the message box line, and both must name the
  // asset.
  EXPECT_EXIT(OpenChapterWithBrokenPicture(), ::testing::ExitedWithCode(UnexpectedErrorStatus),
              "nadrasil: unexpected error: VerseImage 5.*message box \\[plain\\]: .*VerseImage 5");
}

// Starts the reader from a store whose main art is broken.
[[noreturn]] void StartWithBrokenMainArt() {
  static const std::uint8_t junk[] = "no picture here";
  AssetTable assets = EmbeddedAssets();
  assets[*AssetIndex({AssetKind::MainArt})] = Bytes(junk, sizeof junk);
  const ContentStore store(assets);
  testing::FakeAudioOutput output;
  testing::FakeAudioInput input;
  QTimer answer;
  AnswerMessageBoxes(answer);
  // Expected never to return; if it does, the status printed and exit 0 fail the test.
  const int status = RunReader(store, output, input);
  std::fprintf(stderr, "the reader returned %d\n", status);
  std::exit(0);
}

TEST(UnexpectedErrorDeathTest, ABrokenAssetAtStartEndsTheProgramWithAPlainMessage) {
  EXPECT_EXIT(StartWithBrokenMainArt(), ::testing::ExitedWithCode(UnexpectedErrorStatus),
              "nadrasil: unexpected error: MainArt.*message box \\[plain\\]: .*MainArt");
}

// Something that is not even a std::exception.
class Thrower : public QObject {
 public:
  bool event(QEvent* event) override {
    // An int is thrown from event delivery, so the last resort must handle a type that is not
    // std::exception.
    if (event->type() == QEvent::User) throw 42;
    return QObject::event(event);
  }
};

[[noreturn]] void ThrowSomethingStrange() {
  Thrower thrower;
  QTimer answer;
  AnswerMessageBoxes(answer);
  // Delivered only once the event loop below runs.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QApplication::exec();
  std::exit(0);
}

TEST(UnexpectedErrorDeathTest, AnExceptionOfAnyTypeEndsTheProgram) {
  // The program must still end with UnexpectedErrorStatus, report an unknown type, and show the
  // plain message box.
  EXPECT_EXIT(ThrowSomethingStrange(), ::testing::ExitedWithCode(UnexpectedErrorStatus),
              "unknown type.*message box \\[plain\\]");
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The threadsafe style runs each death test in a fresh run of this binary, so the child passes
  // through main again and makes its own application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  nadrasil::process_arguments.assign(argv, argv + argc);
  // Listing the tests makes no application object.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // It lives while every test runs, tests that make windows included.
  nadrasil::ReaderApplication application;
  return RUN_ALL_TESTS();
}
