#pragma once

#include "MdiParent.h"
#include "MdiView.h"

class Library;
class LibraryView;
struct DependencyOptions;

// The command with which a patch list asks its window for the patch menu.
inline constexpr int cmdPatchContextMenu = 4100;

// A library document in the librarian's multi-document window: the
// framework's library view inside an MdiView. Undo is the library's own
// (edits recorded by the library), not snapshots of the whole document.
class LibraryDocView : public MdiView
{
    Q_OBJECT

public:
    // Takes the library over.
    LibraryDocView(Library* library, DependencyOptions* options, QWidget* parent = nullptr);
    ~LibraryDocView() override;

    LibraryView* libraryView() const { return m_view; }
    Library* library() const;

    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;
    void undoCheck() override {}
    void refresh() override;

    // Message the view sends with the number of selected patches.
    static constexpr int SelectionCountMessage = 145;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LibraryView* m_view;
};
