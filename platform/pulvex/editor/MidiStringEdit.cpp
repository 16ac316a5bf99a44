/*
 * Edits a text whose characters are held one per binding. Finished typing goes to changeText(),
 * which sends the characters that differ, while setText() fills the bindings without sending. When
 * there are bindings, both then refresh the field from them through currentText(); without
 * bindings the line edit itself holds the text.
 */
#include "MidiStringEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

MidiStringEdit::MidiStringEdit(Panel* panel, int chars, QWidget* parent)
    : MidiCtrl(StringKind, panel, parent), m_chars(qBound(1, chars, 64))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(m_chars);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ -~]*")), m_edit));
    layout->addWidget(m_edit, 1);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!isRefreshing())
            changeText(m_edit->text());
    });
}

QString MidiStringEdit::currentText() const
{
    QString t;
    for (int i = 0; i < m_chars; ++i) {
        const int c = i < m_bindings.size() ? m_bindings.at(i).value : -1;
        // Unknown or unprintable values become blanks, so the result is always m_chars long.
        t.append(c >= 32 && c <= 126 ? QChar(c) : QChar(' '));
    }
    return t;
}

QString MidiStringEdit::text() const
{
    return m_edit->text();
}

void MidiStringEdit::setText(const QString& text)
{
    for (int i = 0; i < m_bindings.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(' ');
        setBindingValue(i, c.unicode() >= 32 && c.unicode() <= 126 ? c.unicode() : 32);
    }
    if (m_bindings.isEmpty()) {
        m_edit->setText(text.left(m_chars));
        return;
    }
    doRefresh();
}

bool MidiStringEdit::changeText(const QString& text)
{
    if (!isKnown() || isLocal()) {
        doRefresh();
        return false;
    }
    bool sent = false;
    for (int i = 0; i < m_bindings.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(' ');
        const int v = c.unicode() >= 32 && c.unicode() <= 126 ? c.unicode() : 32;
        // The send stands left of || so that it still runs after an earlier character went out.
        // With "Bass" held, "Bask" sends only index 3.
        if (v != m_bindings.at(i).value)
            sent = sendBinding(i, v) || sent;
    }
    doRefresh();
    // One signal stands for the whole text, however many characters were sent.
    if (sent)
        emit valueChanged(this, 0, 0);
    return sent;
}

void MidiStringEdit::bindingUpdated(int)
{
    doRefresh();
}

void MidiStringEdit::refresh()
{
    // An unbound field has no values to rebuild its text from, so refreshing must not overwrite
    // it.
    if (m_bindings.isEmpty())
        return;
    m_edit->setText(isKnown() ? currentText() : QString());
}
