#pragma once

#include "Containers.h"

#include <algorithm>
#include <functional>

// List work on behalf of a selection in a list view: the lists hold
// pointers their callers own, and nothing here creates or deletes one.

// Sorts a list in place (std::less<int>() ascending, std::greater<int>() descending).
template <class T, class LessThan>
void SortList(T& list, LessThan lessThan)
{
    std::sort(list.begin(), list.end(), lessThan);
}

// Removes the elements at the indexes, without deleting them. The indexes
// are a copy, so the caller's keep their order; from the highest down, so
// the lower ones stay valid. Indexes outside the list, and repeats, are
// passed over.
template <class T>
void RemoveItems(T& list, ints indexes)
{
    SortList(indexes, std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int index : indexes) {
        if (index >= 0 && index < list.size())
            list.removeAt(index);
    }
}

// Moves the elements at the indexes, in the order of the indexes, so that
// they stand together in front of the first unmoved element that stood at
// pos or after it. pos becomes the index of the first moved element.
// Indexes outside the list and repeats are passed over.
template <class T>
void Reorganize(T& list, int& pos, const ints& indexes)
{
    using Element = typename T::value_type;
    QList<Element> moved;
    for (int index : indexes) {
        if (index >= 0 && index < list.size() && !moved.contains(list.at(index)))
            moved.append(list.at(index));
    }
    if (moved.isEmpty())
        return;
    for (const Element& element : moved) {
        const qsizetype j = list.indexOf(element);
        if (j < 0)
            continue;
        list.removeAt(j);
        if (j < pos)
            --pos;
    }
    pos = int(qBound(qsizetype(0), qsizetype(pos), qsizetype(list.size())));
    for (qsizetype k = 0; k < moved.size(); ++k)
        list.insert(pos + k, moved.at(k));
}

// Clamps value to minimum .. maximum; the maximum wins when they cross.
template <class T>
void Limit(T& value, const T& minimum, const T& maximum)
{
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
}
