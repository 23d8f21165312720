// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontMetricsF>
#include <QPainter>
#include <array>

#include "content/chapter_catalogue.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/picture_canvas.h"
#include "tools/standins/picture_painting.h"

namespace nadrasil::tools {
namespace {

constexpr int RowHeight = 32;  // each row closed by its rule at y = 32, 64, ...
constexpr int MiddleRuleX = 277;
constexpr int LetterSize = 19;
constexpr qreal BaselineInRow = 22;
constexpr qreal HalfLinePadding = 12;

const QColor Ground(252, 250, 243);
const QColor Ink(34, 28, 22);

// Vowelled words the stand-in verses are made of; each half-line takes a run of them.
constexpr std::array<const char*, 48> Words{
    "قَالَ",  "الْفَقِيرُ", "رَاجِي",    "عَفْوِ",   "رَبِّهِ",   "حَمْدًا",   "لِمَنْ",   "أَنْزَلَ", "الْكِتَابَ", "مُحْكَمَا",
    "ثُمَّ",   "الصَّلَاةُ", "عَلَى",     "النَّبِيِّ", "أَحْمَدَا", "وَبَعْدُ",   "فَاعْلَمْ", "أَنَّ",   "حُكْمَ",    "مَا",
    "أَتَى",  "فِي",     "الْقِرَاءَةِ", "عَنْ",    "حَفْصٍ",   "الرَّاوِي", "وَقَدْ",   "رَوَاهُ", "الثِّقَاتُ", "بِالْأَدَاءِ",
    "فَخُذْهُ", "مُتْقَنًا",  "كَمَا",     "نُقِلْ",   "وَاقْرَأْ", "بِتَجْوِيدٍ", "وَلَا",   "تَعْجَلْ", "مُرَتِّلًا",  "بِحُسْنِ",
    "صَوْتٍ",  "وَالْوَقْفُ", "إِنْ",      "شِئْتَ",   "هُنَا",   "مُسْتَحْسَنُ", "وَالْمَدُّ", "بَيِّنُ",
};

bool IsHaraka(QChar c) { return c.unicode() >= 0x064B && c.unicode() <= 0x0652; }

// Gives a title word stand-in vowels: a short vowel after each consonant that matches the long
// vowel following it (fatha otherwise), sukun on the article's lam, kasra at the end. Letters
// that already carry a mark keep it.
QString Vowelled(const QString& word) {
  constexpr char16_t Fatha = 0x064E, Damma = 0x064F, Kasra = 0x0650, Sukun = 0x0652;
  const QString longVowelCarriers = QString::fromUtf8("اآى");
  QString out;
  for (int i = 0; i < word.size(); ++i) {
    const QChar letter = word[i];
    out += letter;
    if (IsHaraka(letter) || longVowelCarriers.contains(letter)) continue;
    if (i + 1 < word.size() && IsHaraka(word[i + 1])) continue;
    const bool article = i == 1 && word.startsWith(QString::fromUtf8("ال"));
    const QChar next = i + 1 < word.size() ? word[i + 1] : QChar();
    if (article)
      out += QChar(Sukun);
    else if (next.isNull())
      out += QChar(Kasra);
    else if (next == QChar(0x0648))
      out += QChar(Damma);
    else if (next == QChar(0x064A))
      out += QChar(Kasra);
    else
      out += QChar(Fatha);
  }
  return out;
}

// The opening half-line names the chapter; the rest draw on the word list, differently for each
// chapter, row and half.
QStringList HalfLineWords(int chapter, int row, int half) {
  QStringList words;
  if (row == 0 && half == 0) {
    const QStringList title = QString::fromStdU16String(std::u16string(Catalogue()[chapter].Title))
                                  .split(u' ', Qt::SkipEmptyParts);
    words << QString::fromUtf8("بَابُ");
    for (const QString& word : title) words << Vowelled(word);
    return words;
  }
  const int start = (chapter * 11 + row * 7 + half * 3) % static_cast<int>(Words.size());
  for (int i = 0; i < 5; ++i) words << QString::fromUtf8(Words[(start + i) % Words.size()]);
  return words;
}

// As many leading words as fit the half-row.
QString FittingText(const QStringList& words, const QFontMetricsF& metrics, qreal width) {
  QString text = words.front();
  for (int i = 1; i < words.size(); ++i) {
    const QString longer = text + u' ' + words[i];
    if (metrics.tightBoundingRect(longer).width() > width) break;
    text = longer;
  }
  return text;
}

void PaintHalfLine(QPainter& painter, const QString& text, qreal left, qreal right,
                   qreal baseline) {
  const QRectF ink = QFontMetricsF(painter.font()).tightBoundingRect(text);
  painter.drawText(QPointF((left + right) / 2 - ink.width() / 2 - ink.left(), baseline), text);
}

}  // namespace

QImage PaintVerseImage(int chapter) {
  const int rows = Figures[chapter].verseRows;
  QImage picture = BlankCanvas(VerseImageWidth, VerseImageHeight, Ground);
  QPainter painter(&picture);
  const int right = VerseImageWidth - 1, bottom = VerseImageHeight - 1;
  painter.fillRect(0, 0, VerseImageWidth, 1, Ink);
  painter.fillRect(0, bottom, VerseImageWidth, 1, Ink);
  painter.fillRect(0, 0, 1, VerseImageHeight, Ink);
  painter.fillRect(right, 0, 1, VerseImageHeight, Ink);
  painter.fillRect(MiddleRuleX, 0, 1, rows * RowHeight, Ink);

  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(ArabicFont(LetterSize));
  painter.setPen(Ink);
  const QFontMetricsF metrics(painter.font());
  // Arabic reads from the right: the first half-line of a verse stands right of the middle rule.
  const qreal halves[2][2] = {{MiddleRuleX + 1.0, static_cast<qreal>(right)}, {1.0, MiddleRuleX}};
  for (int row = 0; row < rows; ++row) {
    const int top = row * RowHeight;
    painter.fillRect(1, top + RowHeight, VerseImageWidth - 2, 1, Ink);
    for (int half = 0; half < 2; ++half) {
      const qreal left = halves[half][0], end = halves[half][1];
      const QString text =
          FittingText(HalfLineWords(chapter, row, half), metrics, end - left - 2 * HalfLinePadding);
      PaintHalfLine(painter, text, left, end, top + BaselineInRow);
    }
  }
  return picture;
}

}  // namespace nadrasil::tools
