#pragma once

#include "MidiCtrl.h"

#include <QList>

// An envelope graph over several parameters: points with a time and a
// level, each either a parameter or a fixed default. It shows the values;
// the points are edited through the controls of the envelope's dialog.
class MidiGraph : public MidiCtrl
{
    Q_OBJECT

public:
    struct Spec {
        int binding = -1; // index of the bound parameter, -1 fixed
        int defaultValue = 0;
        int max = 127;
        int offset = 0;
        int watch = 0; // 1: the level follows the next point, -1 the previous
    };
    struct Node {
        QString label;
        QString shortLabel;
        Spec time;
        Spec level;
        bool hasLevel = false;
    };

    MidiGraph(Panel* panel, QWidget* parent = nullptr);

    // Reads the "nodes" attribute; addresses take the iteration index. An
    // address that does not resolve leaves the graph unvouched.
    void setNodes(const QString& nodes, int index);
    const QList<Node>& nodes() const { return m_nodes; }
    int timeOf(int node) const;
    int levelOf(int node) const;
    void setSmall(bool small);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void bindingUpdated(int i) override;

private:
    Spec parseSpec(const QString& spec, int index);
    int specValue(const Spec& s) const;

    QList<Node> m_nodes;
    bool m_small = false;
};
