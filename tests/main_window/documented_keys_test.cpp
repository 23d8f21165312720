// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the windows' tables declare against the key lists of the guide (docs/guide.ar.txt,
// which F1 shows) and of the manual page: each document names every declared key, and nothing
// else. The documents are read as a reader reads them: the names of the keys, joined as the text
// joins them, in Arabic or in English; Qt's own reader of key names reads the Latin ones.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/recitation_control.h"
#include "main_window/main_window.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/search_window.h"
#include "tests/support/test_files.h"

namespace nadrasil {
namespace {

// One key for comparing: the keypad's Enter is Enter, and Qt reports Shift+Tab as Backtab.
int Comparable(QKeyCombination key) {
  Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
  Qt::Key name = key.key();
  if (name == Qt::Key_Enter) name = Qt::Key_Return;
  if (name == Qt::Key_Backtab) {
    name = Qt::Key_Tab;
    modifiers |= Qt::ShiftModifier;
  }
  return QKeyCombination(modifiers, name).toCombined();
}

std::string NameOf(int key) {
  return QKeySequence(QKeyCombination::fromCombined(key)).toString().toStdString();
}

// The keys of the documents' lists, and the names that no key answers to.
struct ReadKeys {
  std::set<int> keys;
  std::vector<std::string> unread;
};

// Names the documents use that Qt's reader does not know: the Arabic ones, and Page Up and Down.
const struct {
  const char16_t* written;
  const char* qt;
} KeyNames[] = {
    {u"Page Down", "PgDown"}, {u"Page Up", "PgUp"}, {u"سهم اليسار", "Left"},
    {u"سهم اليمين", "Right"}, {u"مسافة", "Space"},  {u"مفتاح القائمة", "Menu"},
};
const char16_t* const Arrows[] = {u"arrows", u"الأسهم"};

// One key, such as "Ctrl+Page Down" or "Alt+سهم اليسار".
void ReadCombination(QString text, ReadKeys& read) {
  for (const auto& name : KeyNames)
    text.replace(QString::fromUtf16(name.written), QString::fromLatin1(name.qt));
  const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
    read.unread.push_back(text.toStdString());
    return;
  }
  read.keys.insert(Comparable(sequence[0]));
}

// The keys before the colon of one entry: names joined by commas, "or", "أو" and "و"; "arrows";
// "1 to 5"; and "Ctrl with +, -, 0", a modifier with each of several keys.
void ReadKeyPart(const QString& part, ReadKeys& read) {
  static const QRegularExpression joins(
      QString::fromUtf16(u"\\s*[,،]\\s*|\\s+(?:or|أو)\\s+|\\s+و"));
  static const QRegularExpression with(QString::fromUtf16(u"^(\\S+) (?:with|مع) (.+)$"));
  static const QRegularExpression range(
      QString::fromUtf16(u"^(?:الأرقام )?(\\d) (?:to|إلى) (\\d)$"));
  if (const auto match = with.match(part.trimmed()); match.hasMatch()) {
    for (const QString& key : match.captured(2).split(joins))
      ReadCombination(match.captured(1) + "+" + key, read);
    return;
  }
  for (const QString& name : part.trimmed().split(joins)) {
    if (std::ranges::any_of(
            Arrows, [&](const char16_t* arrows) { return name == QString::fromUtf16(arrows); })) {
      for (const char* arrow : {"Left", "Right", "Up", "Down"}) ReadCombination(arrow, read);
    } else if (const auto digits = range.match(name); digits.hasMatch()) {
      for (int digit = digits.captured(1).toInt(); digit <= digits.captured(2).toInt(); ++digit)
        ReadCombination(QString::number(digit), read);
    } else {
      ReadCombination(name, read);
    }
  }
}

QString ReadText(const char* path) {
  const std::vector<std::uint8_t> bytes =
      testing::ReadFileBytes(std::filesystem::path(NADRASIL_ASSETS_DIR) / ".." / path);
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
}

// The guide's list: the lines under its heading "المفاتيح" up to the next empty line, each
// "keys: what they do."
ReadKeys GuideKeys() {
  ReadKeys read;
  const QStringList lines = ReadText("docs/guide.ar.txt").split('\n');
  const auto heading = std::ranges::find(lines, QString::fromUtf16(u"المفاتيح"));
  EXPECT_NE(heading, lines.end()) << "the guide has no list of keys";
  for (auto line = heading; line != lines.end() && ++line != lines.end() && !line->isEmpty();) {
    EXPECT_TRUE(line->contains(':')) << line->toStdString();
    ReadKeyPart(line->section(':', 0, 0), read);
  }
  return read;
}

// The manual page's list: the bold lines of its section KEYS, each the keys of one entry.
ReadKeys ManualPageKeys() {
  ReadKeys read;
  const QStringList lines = ReadText("packaging/man/nadrasil.1").split('\n');
  const auto section = std::ranges::find(lines, QString(".SH KEYS"));
  EXPECT_NE(section, lines.end()) << "the manual page has no section KEYS";
  for (auto line = section;
       line != lines.end() && ++line != lines.end() && !line->startsWith(".SH ");) {
    if (line->startsWith(".B ")) ReadKeyPart(line->mid(3).replace("\\-", "-"), read);
  }
  return read;
}

template <typename Window>
void AddKeysOf(std::span<const WindowAction<Window>> table, std::set<int>& keys) {
  for (const WindowAction<Window>& row : table)
    for (const QKeyCombination key : row.keys) keys.insert(Comparable(key));
}

std::set<int> DeclaredKeys() {
  std::set<int> keys;
  AddKeysOf(MainWindow::Actions(), keys);
  AddKeysOf(ChapterDialog::Actions(), keys);
  AddKeysOf(RecitationControl::Actions(), keys);
  AddKeysOf(SearchWindow::Actions(), keys);
  AddKeysOf(GuideWindow::Actions(), keys);
  return keys;
}

void ExpectTheSameKeys(const ReadKeys& document, const std::set<int>& declared) {
  EXPECT_TRUE(document.unread.empty())
      << "names of no key: " << ::testing::PrintToString(document.unread);
  for (int key : declared)
    EXPECT_TRUE(document.keys.contains(key)) << "declared but not listed: " << NameOf(key);
  for (int key : document.keys)
    EXPECT_TRUE(declared.contains(key)) << "listed but declared by no window: " << NameOf(key);
}

TEST(DocumentedKeys, TheGuideListsEveryKeyTheWindowsDeclareAndNoOther) {
  ExpectTheSameKeys(GuideKeys(), DeclaredKeys());
}

TEST(DocumentedKeys, TheManualPageListsEveryKeyTheWindowsDeclareAndNoOther) {
  ExpectTheSameKeys(ManualPageKeys(), DeclaredKeys());
}

// Qt does neither of two shortcuts that a key matches at once: in each window, a key the table
// makes a shortcut of does one thing.
template <typename Window>
void AddKeysDoingSomething(std::span<const WindowAction<Window>> table, std::set<int>& seen,
                           std::vector<std::string>& twice) {
  for (const WindowAction<Window>& row : table) {
    if (!row.run) continue;
    std::set<int> keys;
    for (const QKeyCombination key : row.keys) keys.insert(Comparable(key));
    for (int key : keys)
      if (!seen.insert(key).second) twice.push_back(NameOf(key));
  }
}

template <typename... Tables>
std::vector<std::string> KeysDoingTwoThings(Tables... tables) {
  std::set<int> seen;
  std::vector<std::string> twice;
  (AddKeysDoingSomething(tables, seen, twice), ...);
  return twice;
}

TEST(DocumentedKeys, NoKeyDoesTwoThingsInOneWindow) {
  EXPECT_EQ(KeysDoingTwoThings(MainWindow::Actions()), std::vector<std::string>{});
  // The recitation square is in the chapter window.
  EXPECT_EQ(KeysDoingTwoThings(ChapterDialog::Actions(), RecitationControl::Actions()),
            std::vector<std::string>{});
  EXPECT_EQ(KeysDoingTwoThings(SearchWindow::Actions()), std::vector<std::string>{});
  EXPECT_EQ(KeysDoingTwoThings(GuideWindow::Actions()), std::vector<std::string>{});
}

// The reading itself, on entries whose keys are written out here.
TEST(DocumentedKeys, KeyNamesAreReadAsTheDocumentsWriteThem) {
  const struct {
    const char16_t* entry;
    std::vector<QKeyCombination> keys;
  } cases[] = {
      {u"Ctrl+Page Down وAlt+سهم اليسار",
       {Qt::ControlModifier | Qt::Key_PageDown, Qt::AltModifier | Qt::Key_Left}},
      {u"Enter أو مسافة", {Qt::Key_Return, Qt::Key_Space}},
      {u"Enter, Space", {Qt::Key_Return, Qt::Key_Space}},
      {u"Tab وShift+Tab والأسهم",
       {Qt::Key_Tab, Qt::ShiftModifier | Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
        Qt::Key_Down}},
      {u"الأرقام 1 إلى 3", {Qt::Key_1, Qt::Key_2, Qt::Key_3}},
      {u"1 to 2", {Qt::Key_1, Qt::Key_2}},
      {u"مفتاح القائمة أو Shift+F10", {Qt::Key_Menu, Qt::ShiftModifier | Qt::Key_F10}},
      {u"Ctrl مع + و- و0",
       {Qt::ControlModifier | Qt::Key_Plus, Qt::ControlModifier | Qt::Key_Minus,
        Qt::ControlModifier | Qt::Key_0}},
      {u"Ctrl with +, -, 0",
       {Qt::ControlModifier | Qt::Key_Plus, Qt::ControlModifier | Qt::Key_Minus,
        Qt::ControlModifier | Qt::Key_0}},
      {u"Esc", {Qt::Key_Escape}},
  };
  for (const auto& c : cases) {
    const QString entry = QString::fromUtf16(c.entry);
    SCOPED_TRACE(entry.toStdString());
    ReadKeys read;
    ReadKeyPart(entry, read);
    std::set<int> expected;
    for (const QKeyCombination key : c.keys) expected.insert(Comparable(key));
    EXPECT_EQ(read.keys, expected);
    EXPECT_TRUE(read.unread.empty());
  }
  ReadKeys read;
  ReadKeyPart(QString::fromUtf16(u"Enter على مربع التلاوة"), read);
  EXPECT_FALSE(read.unread.empty()) << "words that name no key are not passed over";
}

}  // namespace
}  // namespace nadrasil
