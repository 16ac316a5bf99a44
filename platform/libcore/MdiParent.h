#pragma once

#include "Containers.h"
#include "DocTemplate.h"
#include "MainWindow.h"

#include <QList>
#include <QPointer>

class MdiView;
class QMdiArea;
class QMdiSubWindow;

// A main window of several documents, each shown in its own view inside a
// multi-document area. The program registers its document kinds
// (addDocTemplate) and makes the view of a kind in createView(); the
// window does New, Open (the kind told by the extension), Save, Save As,
// Close with the question to save, the recent files and the window menu.
class MdiParent : public MainWindow
{
    Q_OBJECT

public:
    explicit MdiParent(const QSize& size = QSize(), const QSize& minimumSize = QSize(), QWidget* parent = nullptr);
    ~MdiParent() override;

    QMdiArea* mdiArea() const { return m_area; }
    void setBackgroundColor(const QColor& color);

    // Registers a document kind: kind number, file kind text, document
    // name, extension (without dot), picture.
    void addDocTemplate(int kind, const QString& filter, const QString& name, const QString& extension,
                        const QString& picture = QString());
    // A filter entry covering several kinds, offered first by openFile().
    void addMultiDocTemplate(const ints& kinds, const QString& filter);
    const DocTemplate* docTemplate(int kind) const;
    // The kind whose extension the path has, or null.
    const DocTemplate* docTemplateForFile(const QString& path) const;
    QList<DocTemplate> docTemplates() const { return m_templates; }
    // Every registered filter, for the open prompt.
    QString openFilter() const;

    // Makes the view (and its document) of a kind; null for a kind the
    // program does not know.
    virtual MdiView* createView(int kind);

    // A new document of the kind; with kind -1 and several kinds the user
    // chooses one. Gives the view, or null.
    MdiView* newFile(int kind = -1);
    // The open prompt, then openFile(path).
    void openFile();
    // Opens a document file of a registered kind in a new view (or shows
    // the view that has it open); reports what fails.
    void openFile(const QString& path) override;
    // Like openFile(path), giving the view or null.
    MdiView* openDocument(const QString& path);

    MdiView* currentView() const;
    void setCurrentView(MdiView* view);
    QList<MdiView*> views() const;
    // The view of an open file, or null.
    MdiView* findView(const QString& path) const;
    // Closes every view, asking for each modified one; stops and gives
    // false when the user keeps one.
    bool closeAll();

    // Fills menu (on every opening) with the window commands and the list
    // of views.
    void setWindowMenu(QMenu* menu);

    // Called when a view is about to close, and when the current view
    // changed (null when none is left).
    virtual void viewClosed(MdiView* view);
    virtual void viewChanged(MdiView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool acceptsDroppedFile(const QString& path) const override;
    // Puts a new view in the area and makes it current.
    QMdiSubWindow* addView(MdiView* view, int kind);

private:
    void subWindowActivated(QMdiSubWindow* sub);
    void viewGone(MdiView* view);
    void fillWindowMenu(QMenu* menu);
    // The window's modified mark is the current view's (the area resets it
    // when a maximised view closes or another one opens).
    void updateModifiedMark();

    QMdiArea* m_area;
    // The views' ends are heard through this member: it goes before the
    // window's base classes delete the views left open, and with it every
    // connection, so no view reaches a window that is partly gone.
    QObject m_viewEnds;
    QList<DocTemplate> m_templates;
    QList<QPair<ints, QString>> m_multiTemplates;
    QPointer<MdiView> m_current;
    QList<MdiView*> m_views;
    QMap<int, int> m_untitledCount;
};
