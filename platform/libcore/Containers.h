#pragma once

#include <QList>
#include <QMap>
#include <algorithm>
#include <type_traits>
#include <utility>

// A list. When it holds pointers it owns them: clear() and the destructor
// delete the elements.
template <class T>
class Vector : public QList<T>
{
public:
    Vector() = default;
    Vector(std::initializer_list<T> items) : QList<T>(items) {}
    // An owning list of pointers cannot be copied: both copies would delete.
    Vector(const Vector&) requires(!std::is_pointer_v<T>) = default;
    Vector& operator=(const Vector&) requires(!std::is_pointer_v<T>) = default;
    Vector(Vector&&) = default;
    Vector& operator=(Vector&&) = default;
    ~Vector()
    {
        if constexpr (std::is_pointer_v<T>)
            qDeleteAll(*this);
    }

    void clear()
    {
        if constexpr (std::is_pointer_v<T>)
            qDeleteAll(*this);
        QList<T>::clear();
    }

    // Removes the element at i and deletes it when it is a pointer.
    void removeAndDelete(qsizetype i)
    {
        if constexpr (std::is_pointer_v<T>)
            delete this->at(i);
        QList<T>::removeAt(i);
    }
};

// A Vector that can reorder its elements and remembers the order it had
// before the last reordering, so views can map old positions to new ones.
template <class T>
class VectorEx : public Vector<T>
{
public:
    // Moves the element at from to position to.
    void moveItem(qsizetype from, qsizetype to)
    {
        remember();
        QList<T>::move(from, to);
    }

    // Reorders by a comparison, stable.
    template <class Less>
    void sortItems(Less less)
    {
        remember();
        std::stable_sort(this->begin(), this->end(), less);
    }

    // Position an element had before the last reordering, or -1.
    qsizetype previousIndexOf(const T& item) const { return m_previous.indexOf(item); }
    const QList<T>& previousOrder() const { return m_previous; }

private:
    void remember() { m_previous = *this; }
    QList<T> m_previous;
};

// An ordered map with the framework's add/lookup vocabulary.
template <class K, class V>
class Map : public QMap<K, V>
{
public:
    void add(const K& key, const V& value) { this->insert(key, value); }
    bool lookup(const K& key, V& value) const
    {
        auto it = this->constFind(key);
        if (it == this->constEnd())
            return false;
        value = it.value();
        return true;
    }
};

using ints = QList<int>;
