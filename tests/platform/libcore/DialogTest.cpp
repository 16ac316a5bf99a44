/*
 * Drives a settings dialog, a colour button, text helpers, stored profile values and XML lookup
 * with no person at the screen. Modal questions are answered by a ModalHook or a ModalScript,
 * which has to be in place before the call that asks. The sample dialog copies settings into its
 * controls when built and writes them back in accept(), so the tests compare the Settings object
 * before and after.
 */
#include "AppTestSupport.h"
#include "Application.h"
#include "ColorButton.h"
#include "Dialog.h"
#include "DialogForm.h"
#include "Helpers.h"
#include "TestSupport.h"
#include "XmlDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The defaults differ from what the first test enters (0, false, 4), so a field that accept()
// failed to write back would show.
struct Settings {
    int onStart = 1;
    bool colorize = true;
    int parts = 16;
    QColor color = Qt::red;
};

// A settings dialog in the way the programs build theirs.
class SettingsDlg : public Dialog
{
public:
    explicit SettingsDlg(Settings& s) : m_settings(s)
    {
        setWindowTitle(QStringLiteral("Preferences"));
        SetFixedWindow(this);
        auto* start = new DialogForm(QStringLiteral("Startup Options"), 36, 14, addHLayout(4));
        startCombo = start->addComboBox(QStringLiteral("When the application starts:"),
                                        {QStringLiteral("Show empty environment"), QStringLiteral("Create empty Vantorel Library")},
                                        s.onStart, 260);
        auto* deps = new DialogForm(QStringLiteral("Dependency Options"), QStringLiteral("core:properties.png"), 11, addHLayout(4));
        colorBox = deps->addCheckBox(QString(), QStringLiteral("Enable Dependency Coloring"), s.colorize);
        // The limits 1 and 16 are enforced by the spin box: a value outside them is clamped, so
        // tests must enter numbers within the range to read them back unchanged.
        partsSpin = deps->addSpinBox(QStringLiteral("Parts:"), 1, 16, s.parts);
        colorButton = new ColorButton(QStringLiteral("Child"), s.color);
        deps->addRow(QStringLiteral("Patch is a Child"), colorButton);
        form = deps;
        addHButtons(1, false);
    }
    // Stores the values before the base class closes the dialog with Accepted. Rejecting does not
    // pass through here, which is why cancel leaves the caller's settings alone. A new control
    // needs a line here as well as in the constructor.
    void accept() override
    {
        m_settings.onStart = startCombo->currentIndex();
        m_settings.colorize = colorBox->isChecked();
        m_settings.parts = partsSpin->value();
        m_settings.color = colorButton->color();
        Dialog::accept();
    }

    QComboBox* startCombo;
    QCheckBox* colorBox;
    QSpinBox* partsSpin;
    ColorButton* colorButton;
    DialogForm* form;

private:
    // A reference, so accept() changes the caller's object directly; that object must outlive the
    // dialog.
    Settings& m_settings;
};

} // namespace

TEST(Dialog, TheHookFillsTheFormAndAcceptTakesTheValues)
{
    Settings s;
    {
        SettingsDlg dlg(s);
        // The check box, the spin box and the colour button make up three rows; the combo box sits
        // in the other form.
        EXPECT_EQ(dlg.form->rowCount(), 3);
        EXPECT_EQ(dlg.form->labelAt(1), QStringLiteral("Parts:"));
        EXPECT_EQ(dlg.form->widgetAt(0), dlg.colorBox);
        // The row's width is where the widget starts; a longer content
        // than it holds makes it wider, never cut.
        EXPECT_EQ(dlg.startCombo->minimumWidth(), 260);
        EXPECT_EQ(dlg.startCombo->maximumWidth(), QWIDGETSIZE_MAX);
        EXPECT_EQ(dlg.layout()->sizeConstraint(), QLayout::SetFixedSize);
        // Runs inside exec() in place of the user: it edits the controls and its return value
        // becomes the result of exec(). It captures dlg by reference and is declared after it, so
        // it is removed before the dialog is destroyed.
        ModalHook::Scope hook([&](const ModalQuestion& q) -> ModalAnswer {
            EXPECT_EQ(q.kind, ModalKind::Dialog);
            EXPECT_EQ(q.title, QStringLiteral("Preferences"));
            dlg.startCombo->setCurrentIndex(0);
            dlg.colorBox->setChecked(false);
            dlg.partsSpin->setValue(4);
            return QDialog::Accepted;
        });
        EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    }
    // Read after the dialog is gone, so the values can only come from what accept() stored.
    EXPECT_EQ(s.onStart, 0);
    EXPECT_FALSE(s.colorize);
    EXPECT_EQ(s.parts, 4);

    SettingsDlg dlg(s);
    ModalHook::Scope hook([&](const ModalQuestion&) -> ModalAnswer {
        // The edit reaches the spin box but not the settings, since Rejected skips accept(); parts
        // keeps the 4 of the first round.
        dlg.partsSpin->setValue(9);
        return QDialog::Rejected;
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(s.parts, 4) << "cancel changes nothing";
}

TEST(Dialog, ButtonRowAcceptsAndRejects)
{
    Settings s;
    SettingsDlg dlg(s);
    dlg.partsSpin->setValue(2);
    // Clicked without exec(), so no hook is needed and the outcome is read from result().
    dlg.buttonBox()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.parts, 2);
    SettingsDlg again(s);
    again.partsSpin->setValue(7);
    again.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(s.parts, 2);
}

TEST(ColorButton, AClickChoosesAColourThroughTheHook)
{
    ColorButton button(QStringLiteral("Parent"), Qt::blue);
    QList<QColor> changes;
    QObject::connect(&button, &ColorButton::colorChanged, [&](const QColor& c) { changes << c; });
    ModalScript script;
    // Answers are used up in the order they are queued: the first click gets magenta, the second
    // an invalid colour, which stands for cancel.
    script.then(QColor(Qt::magenta));
    script.then(QColor()); // cancelled
    button.click();
    EXPECT_EQ(button.color(), QColor(Qt::magenta));
    // The question carries the colour the button had before the choice, here blue.
    EXPECT_EQ(script.last(ModalKind::Color)->color, QColor(Qt::blue));
    button.click();
    EXPECT_EQ(button.color(), QColor(Qt::magenta));
    // One entry for two clicks: a cancelled choice emits no signal.
    EXPECT_EQ(changes, QList<QColor>{QColor(Qt::magenta)});
}

TEST(Helpers, TextAndFileNameFunctions)
{
    EXPECT_EQ(ChangeExtension(QStringLiteral("/music/live set.mix"), QStringLiteral("all")), QStringLiteral("/music/live set.all"));
    // The dot in the folder name v1.2 must not be taken for the start of an extension.
    EXPECT_EQ(ChangeExtension(QStringLiteral("/music/v1.2/bank"), QStringLiteral("txt")), QStringLiteral("/music/v1.2/bank.txt"));
    // A leading dot belongs to the name, so the extension is appended; in the next case just the
    // last suffix is replaced, and the dot in ".zip" is not doubled.
    EXPECT_EQ(ChangeExtension(QStringLiteral("/a/.hidden"), QStringLiteral("txt")), QStringLiteral("/a/.hidden.txt"));
    EXPECT_EQ(ChangeExtension(QStringLiteral("x.tar.gz"), QStringLiteral(".zip")), QStringLiteral("x.tar.zip"));
    EXPECT_EQ(ChangeExtension(QString(), QStringLiteral("txt")), QString());

    // Forbidden characters turn into blanks, runs of blanks shrink to one and the ends are
    // trimmed: the "?* " at the end vanishes altogether.
    EXPECT_EQ(MakeValidFilename(QStringLiteral(" Pad:Warm/Pad?* ")), QStringLiteral("Pad Warm Pad"));
    EXPECT_EQ(MakeValidFilename(QStringLiteral("Dr:Init Drum")), QStringLiteral("Dr Init Drum"));
    EXPECT_EQ(MakeValidFilename(QStringLiteral("Ap: Grand")), QStringLiteral("Ap Grand"));
    // Leading dots go along with the slash, so the result cannot climb to a parent folder.
    EXPECT_EQ(MakeValidFilename(QStringLiteral("../etc")), QStringLiteral("etc"));
    QString inPlace = QStringLiteral("A<B>");
    MakeValidFilename(inPlace);
    EXPECT_EQ(inPlace, QStringLiteral("A B"));

    EXPECT_EQ(StringToInt(QStringLiteral("12"), false, 0), 12);
    // The last argument is returned when the text is no number. The flag in the second place is
    // set for the text with a 0x prefix below.
    EXPECT_EQ(StringToInt(QStringLiteral("Part"), false, 0), 0);
    EXPECT_EQ(StringToInt(QStringLiteral("0x3F08"), true, -1), 0x3F08);
    EXPECT_TRUE(AllDigits(QStringLiteral("007")));
    // An empty text has no digits and counts as false, although no character in it breaks the
    // rule.
    EXPECT_FALSE(AllDigits(QString()));
    EXPECT_FALSE(AllDigits(QStringLiteral("1a")));

    const QString home = QDir::homePath();
    EXPECT_EQ(GetCompactPath(home + QStringLiteral("/x.mix")), QStringLiteral("~/x.mix"));
    const QString shortened = GetCompactPath(QStringLiteral("/very/long/folder/name/that/goes/on/and/on/x.mix"), 20);
    // The limit covers the whole result, shortening included, and the file name at the end
    // survives.
    EXPECT_EQ(shortened.size(), 20);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("x.mix")));

    int value = 5;
    EXPECT_EQ(VarToPointer<int>(PointerToVar(&value)), &value);
    EXPECT_EQ(VarToPointer<int>(QVariant()), nullptr);
}

TEST(Helpers, ProfileThroughTheApplication)
{
    Application::writeProfileInt(QString(), QStringLiteral("OnStart"), 3);
    // The same name as above in another section; reading back 3 and 1 shows that the sections do
    // not overwrite each other.
    Application::writeProfileInt(QStringLiteral("Dependencies"), QStringLiteral("OnStart"), 1);
    EXPECT_EQ(Application::readProfileInt(QString(), QStringLiteral("OnStart"), 1), 3);
    EXPECT_EQ(Application::readProfileInt(QStringLiteral("Dependencies"), QStringLiteral("OnStart"), 0), 1);
    EXPECT_EQ(Application::readProfileInt(QString(), QStringLiteral("Missing"), 42), 42);
    Application::writeProfileColor(QStringLiteral("Dependencies"), QStringLiteral("Color1"), QColor(255, 0, 0));
    EXPECT_EQ(Application::readProfileColor(QStringLiteral("Dependencies"), QStringLiteral("Color1"), Qt::blue), QColor(255, 0, 0));
    EXPECT_EQ(Application::readProfileColor(QStringLiteral("Dependencies"), QStringLiteral("Color9"), Qt::blue), QColor(Qt::blue));
}

TEST(XmlDocument, FindsElementsAnywhereAndReadsAttributes)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<root><template name='a'><param title='Rate' max='0x7F'/></template>"
        "<layout><section value='0101'><param title='Depth' max='12'/><include template='a'/></section></layout></root>")));
    XmlElement section = doc.findElement(QStringLiteral("section"), QStringLiteral("value"), QStringLiteral("0101"));
    ASSERT_TRUE(section.isValid());
    // Direct children in document order: the param first, then the include.
    const QList<XmlElement> children = section.children();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].attribute(QStringLiteral("title")), QStringLiteral("Depth"));
    EXPECT_EQ(children[0].intAttribute(QStringLiteral("max")), 12);
    EXPECT_EQ(children[1].tagName(), QStringLiteral("include"));
    // The include has no max attribute, so the given default comes back.
    EXPECT_EQ(children[1].intAttribute(QStringLiteral("max"), -1), -1);
    // Follows a reference by hand: the include names template 'a', and a second search by name
    // finds it elsewhere in the tree.
    XmlElement templ = doc.findElement(QStringLiteral("template"), QStringLiteral("name"), children[1].attribute(QStringLiteral("template")));
    ASSERT_TRUE(templ.isValid());
    // value(0) yields a default element rather than asserting if the list is empty. The number is
    // written 0x7F here and 12 above, so both notations are read.
    EXPECT_EQ(templ.children(QStringLiteral("param")).value(0).intAttribute(QStringLiteral("max")), 0x7F);
    EXPECT_FALSE(doc.findElement(QStringLiteral("section"), QStringLiteral("value"), QStringLiteral("9999")).isValid());
    EXPECT_FALSE(doc.load(QStringLiteral("/nonexistent.xml")));
    EXPECT_FALSE(doc.errorText().isEmpty());
}
