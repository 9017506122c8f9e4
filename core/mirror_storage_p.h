// Slot bookkeeping shared by the snapshot loader and the message sink.
#pragma once

#include "core/hvt_soap_proxy.h"

#include <QCoreApplication>

#include <stdexcept>

namespace hvt::mirror_detail {

inline THVTID recordId(const THVTObject& r)
{
    return r.ObjectID;
}
inline THVTID recordId(const THVTInstance& r)
{
    return r.InstanceID;
}
inline THVTID recordId(const THVTVariable& r)
{
    return r.VariableID;
}
inline THVTID recordId(const THVTScript& r)
{
    return r.ScriptID;
}
inline THVTID recordId(const THVTEvent& r)
{
    return r.EventID;
}
inline THVTID recordId(const THVTMedia& r)
{
    return r.MediaID;
}
inline THVTID recordId(const THVTLink& r)
{
    return r.LinkID;
}

// Slots are 16-bit and 0xFFFF means "absent", so a list can hold at most
// 0xFFFF slots. Removals leave empty slots that are normally never reused;
// only when a list runs out of slot numbers are the empty slots squeezed out
// and the index rebuilt (records keep their addresses, only slot numbers
// change). Without this a long session with many create/delete cycles would
// wrap the slot numbers and corrupt every lookup.
template <class T> void compact(std::vector<std::unique_ptr<T>>& list, std::array<quint16, 65536>& index)
{
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i])
            continue;
        if (out != i)
            list[out] = std::move(list[i]);
        index[recordId(*list[out])] = quint16(out);
        ++out;
    }
    list.resize(out);
}

// Appends `record` as the record of its identifier. A record already stored
// under that identifier is freed first (its slot stays empty), so the index
// and the list never disagree.
template <class T>
T* appendRecord(std::vector<std::unique_ptr<T>>& list, std::array<quint16, 65536>& index,
                std::unique_ptr<T> record)
{
    const THVTID id = recordId(*record);
    if (index[id] != HVT_NOID) {
        list[index[id]].reset();
        index[id] = HVT_NOID;
    }
    if (list.size() >= HVT_NOID)
        compact(list, index);
    if (list.size() >= HVT_NOID)
        throw std::runtime_error("Too many records of one kind");
    T* raw = record.get();
    list.push_back(std::move(record));
    index[id] = quint16(list.size() - 1);
    return raw;
}

template <class T>
void removeRecord(std::vector<std::unique_ptr<T>>& list, std::array<quint16, 65536>& index, THVTID id)
{
    const quint16 slot = index[id];
    if (slot == HVT_NOID)
        return;
    if (slot < list.size())
        list[slot].reset();
    index[id] = HVT_NOID;
}

// The mirror's texts share the proxy's translation context.
struct ProxyTexts
{
    Q_DECLARE_TR_FUNCTIONS(THVTSOAPProxy)
};

} // namespace hvt::mirror_detail
