// Small value types shared by the views and the main window: the modes of
// the location tree and bit sets over the mirror's enumerations.
#pragma once

#include "core/hvt_records.h"

#include <initializer_list>

enum TTreeView : int
{
    tvLogical,
    tvPhysical,
    tvList
};
enum TTreeMode : int
{
    tmDefault,
    tmSelect
};

// Small bit sets over the mirror's enumerations.
template <typename E> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> items)
    {
        for (E e : items)
            fBits |= 1u << static_cast<unsigned>(e);
    }
    static constexpr TEnumSet all(int count)
    {
        TEnumSet s;
        s.fBits = (1u << count) - 1;
        return s;
    }
    constexpr bool contains(E e) const { return fBits & (1u << static_cast<unsigned>(e)); }
    constexpr void insert(E e) { fBits |= 1u << static_cast<unsigned>(e); }
    constexpr void remove(E e) { fBits &= ~(1u << static_cast<unsigned>(e)); }
    constexpr bool empty() const { return fBits == 0; }
    constexpr unsigned bits() const { return fBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    unsigned fBits = 0;
};
using TObjectTypes = TEnumSet<THVTObjectType>;
using TVarTypes = TEnumSet<THVTVarType>;
