/*
 * Paints PdTaggedTextFieldCell into an image and checks its tag box by pixel colour, along with
 * the width arithmetic for tags. paintCell renders one cell with a tree view's style and font, and
 * greenColumns collects the x positions holding a pixel close to the tag colour. The widths follow
 * one rule: each tag is its text advance in the tag font plus 4, and each tag in a row adds 3
 * more.
 */
#include "app/PdTaggedTextFieldCell.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

namespace {

bool isTagGreen(QRgb pixel)
{
    const QColor tag = PdTaggedTextFieldCell::tagColor();
    // A pixel matches when each channel is within 7 of the tag colour.
    return qAbs(qRed(pixel) - tag.red()) < 8 && qAbs(qGreen(pixel) - tag.green()) < 8 &&
           qAbs(qBlue(pixel) - tag.blue()) < 8;
}

// Columns that hold a tag-green pixel.
QList<int> greenColumns(const QImage &image)
{
    QList<int> columns;
    // Scans column by column and stops at the first match, so each x appears at most once and the
    // list is in ascending order.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (isTagGreen(image.pixel(x, y))) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

} // namespace

// The "Invoiced" tag in front of an activity's text.
class TestTaggedCell : public QObject
{
    Q_OBJECT

private:
    QImage paintCell(const QStringList &tags, const QString &text)
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text);
        // The tags go in their own role beside the display text.
        model.setData(model.index(0, 0), tags, PdTaggedTextFieldCell::ActivityTagsRole);
        QTreeView view; // gives the option a widget and a style, as in the report table
        PdTaggedTextFieldCell cell;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, 300, 22);
        option.font = view.font();
        option.state |= QStyle::State_Enabled;
        // Same size as option.rect and filled white, so only painted pixels differ from the
        // background.
        QImage image(300, 22, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(0, 0));
        return image;
    }

private Q_SLOTS:
    void tagAreaWidth()
    {
        PdTaggedTextFieldCell cell;
        const QFont font;
        // No tags take no width.
        QCOMPARE(cell.activityTagsWidth({}, font), 0.0);
        const qreal invoiced = cell.widthForTag(QStringLiteral("Invoiced"), font);
        QCOMPARE(invoiced,
                 QFontMetricsF(PdTaggedTextFieldCell::tagFont(font)).horizontalAdvance("Invoiced") + 4);
        // One tag is its width plus 3; two tags add the second tag's width plus another 3.
        QCOMPARE(cell.activityTagsWidth({"Invoiced"}, font), invoiced + 3);
        QCOMPARE(cell.activityTagsWidth({"Invoiced", "Paid"}, font),
                 invoiced + 3 + cell.widthForTag(QStringLiteral("Paid"), font) + 3);
        // The tag font is smaller than the font it is derived from.
        QVERIFY(PdTaggedTextFieldCell::tagFont(font).pointSizeF() < font.pointSizeF());
    }

    void invoicedTagDrawnBeforeText()
    {
        PdTaggedTextFieldCell cell;
        const QImage tagged = paintCell({"Invoiced"}, QStringLiteral("Write offer"));
        const QList<int> green = greenColumns(tagged);
        QVERIFY(!green.isEmpty());
        // The box begins within the first few pixels, ahead of the text.
        QVERIFY(green.first() <= 3); // at the leading edge
        const qreal width = cell.widthForTag(QStringLiteral("Invoiced"), QTreeView().font());
        // It ends within one tag width from x = 2, with one pixel of slack.
        QVERIFY(green.last() <= 2 + width + 1);

        // Pale yellow tag text inside the green box.
        bool hasTagText = false;
        for (int x = green.first(); x <= green.last() && !hasTagText; ++x) {
            for (int y = 0; y < tagged.height(); ++y) {
                const QColor pixel = tagged.pixelColor(x, y);
                // Pale yellow means red and green above 220 and blue between 150 and 230; plain
                // white fails because its blue is 255.
                hasTagText = hasTagText || (pixel.red() > 220 && pixel.green() > 220 && pixel.blue() > 150 &&
                                            pixel.blue() < 230);
            }
        }
        QVERIFY(hasTagText);

        // Without tags there is no tag box.
        const QImage untagged = paintCell({}, QStringLiteral("Write offer"));
        QVERIFY(greenColumns(untagged).isEmpty());
        // The tagged and untagged images must differ.
        QVERIFY(tagged != untagged);
    }

    void sizeHintMakesRoomForTags()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Write offer"));
        PdTaggedTextFieldCell cell;
        QStyleOptionViewItem option;
        // A default option, so the tag width below is taken in the option's default font.
        const int plain = cell.sizeHint(option, model.index(0, 0)).width();
        model.setData(model.index(0, 0), QStringList{"Invoiced"}, PdTaggedTextFieldCell::ActivityTagsRole);
        // The hint must grow by at least the tag area's width.
        QVERIFY(cell.sizeHint(option, model.index(0, 0)).width() >=
                plain + cell.activityTagsWidth({"Invoiced"}, option.font));
    }
};

QTEST_MAIN(TestTaggedCell)
#include "tst_TaggedCell.moc"
