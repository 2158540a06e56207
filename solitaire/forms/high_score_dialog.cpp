// THighScore: the modal "High Scores" dialog listing one layout's ten rows of the hall of fame.
#include "high_score_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace tilmorra {

namespace {

// Builds a fixed-size list of one layout's hall-of-fame rows and shows it modally. The constructor
// creates and places the widgets but leaves the list empty; Prepare then selects a layout, fills
// the list and shows either the selector or the rank label, and Run comes last. Refills from
// Prepare and from the selector both end in GenerateList, which takes its rows from the caller's
// table, so that table must outlive the dialog. A hook shared by the whole process can take the
// place of the modal loop.
HighScoreHook& dialogHook()
{
    static HighScoreHook hook;
    return hook;
}

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

constexpr int kWidth = 329, kHeight = 250;

// Rows as high as the font, so the ten ranks fit the small dialog.
class TightRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The constructor uses the same font height + 1 to size the list, so the two must change
        // together. A font 18 pixels high gives rows of 19, and ten ranks take 190.
        size.setHeight(option.fontMetrics.height() + 1);
        return size;
    }
};

} // namespace

void setHighScoreHook(HighScoreHook hook) { dialogHook() = std::move(hook); }

THighScore::THighScore(HallOfFameTable& hall, QWidget* parent) : QDialog(parent), hall_(hall)
{
    setObjectName(QStringLiteral("HighScore"));
    setWindowTitle(QString::fromLatin1(kHallDialogCaption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Scores = new QTreeWidget(this);
    Scores->setObjectName(QStringLiteral("Scores"));
    Scores->setFont(pixelFont(QStringLiteral("Courier New"), 16));
    Scores->setRootIsDecorated(false);
    Scores->setUniformRowHeights(true);
    Scores->setItemDelegate(new TightRows(Scores));
    // The ten rows fit the dialog; the last column takes what the given widths leave.
    Scores->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scores->setItemsExpandable(false);
    Scores->setSelectionMode(QAbstractItemView::SingleSelection);
    Scores->setHeaderLabels(
        {QStringLiteral("Rk"), QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Malus")});
    Scores->header()->setStretchLastSection(false);
    // Set before the widths below: a style whose own minimum is larger could widen the 30-pixel
    // rank column.
    Scores->header()->setMinimumSectionSize(20);
    Scores->header()->setSectionsMovable(false);
    Scores->setColumnWidth(0, 30);
    Scores->setColumnWidth(1, 150);
    Scores->setColumnWidth(2, 75);
    Scores->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    Scores->headerItem()->setTextAlignment(3, Qt::AlignCenter);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The list is made as high as its header and ten rows, so no rank is scrolled out of sight
    // and the dialog grows only when this screen's fonts need it.
    const int listHeight = Scores->header()->sizeHint().height() +
                           kHallRanks * (QFontMetrics(Scores->font()).height() + 1) + 2 * Scores->frameWidth() + 2;
    // The 44 pixels are 4 above the list and 40 below it for the bottom row. At height 250 the
    // list ends at 210 and the controls start at 219.
    const int height = std::max(kHeight, listHeight + 44);
    setFixedSize(kWidth, height);
    Scores->setGeometry(4, 4, kWidth - 8, height - 44);
    // Whatever the three fixed columns leave: with a frame 1 pixel wide, 329 - 8 - 2 - 255 = 64.
    Scores->setColumnWidth(3, kWidth - 8 - 2 * Scores->frameWidth() - 30 - 150 - 75);
    const int row = height - 31;
    ComboBox1->setGeometry(6, row, 180, 26);
    for (const char* name : HallDialogLayouts)
        ComboBox1->addItem(QString::fromLatin1(name));
    // Connected only after the layouts are added, because the first item added becomes current and
    // would already signal a change.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Starts at the selector's own place, so only one of the two may be visible. It ends at 238,
    // short of the button at 242.
    Label1->setGeometry(6, row, 232, 26);
    Label1->setFont(pixelFont(QStringLiteral("Arial"), 16));
    Label1->setTextFormat(Qt::PlainText); // the player's name is shown as typed
    Label1->hide();

    BitBtn1 = new QPushButton(QStringLiteral("Done"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(kWidth - 6 - 81, row - 1, 81, 28);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void THighScore::Prepare(int layout, const QString& rankText)
{
    {
        // Without the blocker a changed index would fill the list here and again below. The call
        // below is still needed, as an unchanged index signals nothing.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(layout - 1);
    }
    GenerateList(layout);
    const bool afterEntry = !rankText.isEmpty();
    ComboBox1->setVisible(!afterEntry);
    Label1->setVisible(afterEntry);
    Label1->setText(rankText);
}

void THighScore::GenerateList(int layout)
{
    Scores->clear();
    for (const HallListItem& row : hall_.GenerateList(layout)) {
        // Passing the tree as parent appends the row and gives the tree ownership; clear() deletes
        // it at the next refill.
        auto* item = new QTreeWidgetItem(Scores, {QString::fromStdString(row.Rank), QString::fromStdString(row.Name),
                                                  QString::fromStdString(row.Time), QString::fromStdString(row.Malus)});
        item->setTextAlignment(2, Qt::AlignCenter);
        item->setTextAlignment(3, Qt::AlignCenter);
    }
}

void THighScore::ComboBox1Change()
{
    // The index is -1 when nothing is selected, and the list then stays as it is.
    if (ComboBox1->currentIndex() >= 0)
        GenerateList(ComboBox1->currentIndex() + 1);
}

int THighScore::Run()
{
    if (dialogHook()) {
        dialogHook()(*this);
        return result();
    }
    return exec();
}

} // namespace tilmorra
