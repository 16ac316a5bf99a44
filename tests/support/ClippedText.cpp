/*
 * Measures the text of the widgets below a root in their own fonts and lists those that are wider
 * than the space they are drawn in. The layout is brought up to date first, then each shown widget
 * is handled by the first type that fits it. Buttons, switches and lists ask their style for the
 * text area, while labels and fields work from their contents rectangle.
 */
#include "ClippedText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

namespace {

// The double marker is parked as \x01 while single ones are removed, so "A && &B" becomes "A & B".
QString shown(QString text)
{
    // A mnemonic marker takes no room; "&&" shows one "&".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Whether each widget of the chain up to root is shown.
bool onScreen(const QWidget* w, const QWidget* root)
{
    // isHidden() tells whether a widget itself is hidden, not whether its parents are, so the
    // whole chain has to be walked. The root is tested as well: below a hidden root nothing is
    // reported.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->isHidden())
            return false;
        if (p == root)
            return true;
    }
    return true;
}

// The margin counts on both sides, the indent on one. A negative indent, Qt's default, is taken as
// zero.
int labelRoom(const QLabel* l)
{
    return l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
}

} // namespace

QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // Without this, fonts and widths could still be those from before styling and layout.
    root->ensurePolished();
    if (root->layout())
        root->layout()->activate();
    // Text that fits exactly passes.
    const auto check = [&out](const char* kind, const QString& text, int need, int room) {
        if (!text.isEmpty() && need > room)
            out << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4").arg(QLatin1String(kind), text).arg(need).arg(room);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!onScreen(w, root) || w->width() <= 0)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A single line's width says nothing about wrapped text, pictures or rich text, where
            // markup would be measured too.
            if (label->wordWrap() || !label->pixmap().isNull() || Qt::mightBeRichText(label->text()))
                continue;
            const QString text = label->buddy() || label->text().contains(QLatin1Char('&')) ? shown(label->text()) : label->text();
            check("label", text, fm.horizontalAdvance(text), labelRoom(label));
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(push);
            opt.text = push->text();
            opt.icon = push->icon();
            opt.iconSize = push->iconSize();
            const QRect r = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
            // An icon takes its width plus 4 pixels of gap: a 16-pixel icon beside 60 pixels of
            // text needs 80.
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            check("button", shown(push->text()), fm.horizontalAdvance(shown(push->text())) + icon, r.width());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = box->text();
            const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
            check("switch", shown(box->text()), fm.horizontalAdvance(shown(box->text())), r.width());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            const QRect r = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
            // Only the current entry is measured; longer entries in the list go unnoticed until
            // selected.
            check("list", combo->currentText(), fm.horizontalAdvance(combo->currentText()) + icon, r.width());
        } else if (auto* field = qobject_cast<QLineEdit*>(w);
                   field && !qobject_cast<QAbstractSpinBox*>(field->parentWidget()) && !qobject_cast<QComboBox*>(field->parentWidget())) {
            // A text field of its own (a name): its frame and text margins.
            const int room = field->contentsRect().width() - 4;
            check("text field", field->text(), fm.horizontalAdvance(field->text()), room);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // The inner edit is measured here with its own font; the branch above leaves it out,
            // so it is not reported twice.
            if (QLineEdit* edit = spin->findChild<QLineEdit*>()) {
                // The field's frame and text margins: about two pixels each side.
                const int room = edit->contentsRect().width() - 4;
                check("number field", edit->text(), edit->fontMetrics().horizontalAdvance(edit->text()), room);
            }
        }
    }
    return out;
}
