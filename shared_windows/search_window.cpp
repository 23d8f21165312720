// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_windows/search_window.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "content/chapter_catalogue.h"
#include "qt_support/arabic_menu.h"
#include "qt_support/conversions.h"
#include "shared_windows/guide_window.h"

namespace nadrasil {
namespace {

const char16_t WindowTitle[] = u"بحث";
const char16_t QueryLabel[] = u"ابحث عن:";
const char16_t PlacesName[] = u"النتائج";
const char16_t NothingFound[] = u"لا نتائج";
const char16_t PlacesFound[] = u"عدد النتائج: %1";
const char16_t LineWord[] = u"السطر %1";
const char16_t VerseWord[] = u"البيت %1";
constexpr QSize WindowSize(620, 420);
// How much of a line, at most, comes before the match in a place's text (to a word's start).
constexpr std::size_t WordsBeforeMatch = 30;

// Where, in an item's text, the match lies: the delegate marks it there.
constexpr int MatchBeginRole = Qt::UserRole + 1;
constexpr int MatchEndRole = Qt::UserRole + 2;

// Paints a place with its match in bold on the highlight colour; the item's plain text, which a
// screen reader reads, stays as it is.
class MarkedMatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const int begin = index.data(MatchBeginRole).toInt();
    const int end = index.data(MatchEndRole).toInt();
    QTextDocument document;
    document.setDefaultFont(item.font);
    QTextOption textOption = document.defaultTextOption();
    textOption.setTextDirection(Qt::RightToLeft);
    textOption.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    textOption.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(textOption);
    document.setPlainText(text);
    QTextCursor match(&document);
    match.setPosition(begin);
    match.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(option.palette.color(QPalette::Highlight).lighter(160));
    match.mergeCharFormat(marked);
    // A line wider than the list shows its beginning, on the right, and is cut on the left.
    const qreal width = std::max<qreal>(item.rect.width(), document.idealWidth());
    document.setTextWidth(width);

    painter->save();
    painter->translate(QPointF(item.rect.topLeft()) + QPointF(item.rect.width() - width, 0));
    painter->setClipRect(
        QRectF(width - item.rect.width(), 0, item.rect.width(), item.rect.height()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, option.state & QStyle::State_Selected
                                                 ? option.palette.color(QPalette::HighlightedText)
                                                 : option.palette.color(QPalette::Text));
    document.documentLayout()->draw(painter, context);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 8);  // the document's margins
    return size;
  }
};

// How a place is named in the list: its chapter's title, then its verse or its line.
QString PlaceName(const BookPlace& place) {
  QString name = ToQString(place.Entry().Title).trimmed();
  const ChapterPlace* within = place.Within() ? &*place.Within() : nullptr;
  if (const auto* verse = std::get_if<VersePlace>(within))
    name += QStringLiteral("، ") + QString::fromUtf16(VerseWord).arg(verse->row);
  else if (const auto* words = std::get_if<CommentaryPlace>(within))
    name += QStringLiteral("، ") + QString::fromUtf16(LineWord).arg(words->line + 1);
  return name;
}

}  // namespace

SearchWindow::SearchWindow(const ContentStore& store, QWidget* owner)
    : QDialog(owner), book_(BookSearchSources(store)) {
  setObjectName("search");
  setWindowTitle(QString::fromUtf16(WindowTitle));
  setLayoutDirection(Qt::RightToLeft);
  resize(WindowSize);

  auto* label = new QLabel(QString::fromUtf16(QueryLabel), this);
  query_ = new QLineEdit(this);
  query_->setObjectName("query");
  query_->setAccessibleName(QString::fromUtf16(QueryLabel).chopped(1));
  label->setBuddy(query_);
  count_ = new QLabel(this);
  count_->setObjectName("count");
  places_ = new QListWidget(this);
  places_->setObjectName("places");
  places_->setAccessibleName(QString::fromUtf16(PlacesName));
  places_->setItemDelegate(new MarkedMatchDelegate(places_));
  // Long lines are cut rather than scrolled: the place's beginning is what tells it.
  places_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(query_);
  layout->addWidget(count_);
  layout->addWidget(places_);

  connect(query_, &QLineEdit::textChanged, this, &SearchWindow::Find);
  connect(places_, &QListWidget::itemActivated, this, &SearchWindow::ChooseItem);
  query_->installEventFilter(this);
  query_->setFocus();
  AddWindowActions(*this, Actions());
}

SearchWindow::~SearchWindow() = default;

std::optional<BookPlace> SearchWindow::Choose() {
  chosen_.reset();
  exec();
  return chosen_;
}

void SearchWindow::Find() {
  found_.clear();
  places_->clear();
  for (const BookHit& hit : book_.Find(query_->text().toStdU16String())) {
    const std::optional<BookPlace> place = book_.PlaceOf(hit);
    if (!place) continue;
    const QString prefix = PlaceName(*place) + QStringLiteral(": ");
    // A match far into a long line is shown with a few words before it, not the line's start.
    std::size_t from = 0;
    if (hit.inLine.begin > WordsBeforeMatch) {
      const std::size_t space = hit.lineText.rfind(u' ', hit.inLine.begin - WordsBeforeMatch);
      from = space == std::u16string_view::npos ? 0 : space + 1;
    }
    const QString shown = (from > 0 ? QStringLiteral("… ") : QString()) +
                          QString::fromStdU16String(std::u16string(hit.lineText.substr(from)));
    const auto before = static_cast<int>(prefix.size() + shown.size()) -
                        static_cast<int>(hit.lineText.size() - from);
    auto* item = new QListWidgetItem(prefix + shown, places_);
    item->setData(Qt::UserRole, static_cast<qulonglong>(found_.size()));
    found_.push_back(*place);
    item->setData(MatchBeginRole, before + static_cast<int>(hit.inLine.begin - from));
    item->setData(MatchEndRole, before + static_cast<int>(hit.inLine.end - from));
  }
  QString count;  // nothing before anything is typed
  if (!found_.empty())
    count = QString::fromUtf16(PlacesFound).arg(found_.size());
  else if (!query_->text().isEmpty())
    count = QString::fromUtf16(NothingFound);
  count_->setText(count);
  // A screen reader tells the count with the list.
  places_->setAccessibleDescription(count_->text());
  if (!found_.empty()) places_->setCurrentRow(0);
}

void SearchWindow::ChooseItem(QListWidgetItem* item) {
  if (!item) return;
  chosen_ = found_[item->data(Qt::UserRole).toULongLong()];
  accept();
}

void SearchWindow::ChooseCurrent() {
  ChooseItem(places_->currentItem() ? places_->currentItem() : places_->item(0));
}

bool SearchWindow::HasPlaces() const { return places_->count() > 0; }

std::span<const WindowAction<SearchWindow>> SearchWindow::Actions() {
  // The field's and the list's own keys edit the query and move along the places.
  static constexpr WindowAction<SearchWindow> Rows[] = {
      // In the field or the list alike: the place selected in the list, or the first.
      {.keys = {Qt::Key_Return, Qt::Key_Enter},
       .run = [](SearchWindow& window) { window.ChooseCurrent(); },
       .enabled = [](const SearchWindow& window) { return window.HasPlaces(); }},
      {.keys = {Qt::Key_Down},
       .on = [](const SearchWindow& window) -> QWidget* { return window.query_; },
       .run = [](SearchWindow& window) { window.places_->setFocus(Qt::TabFocusReason); },
       .enabled = [](const SearchWindow& window) { return window.HasPlaces(); }},
      GuideAction<SearchWindow>,
      DialogCancelKey<SearchWindow>,
  };
  return Rows;
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == query_ && event->type() == QEvent::ContextMenu) {
    ShowStandardMenuRightToLeft(*query_, *static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace nadrasil
