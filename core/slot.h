// The one shape of every registration slot (a hook a lower layer calls up through, or a test
// seam): the new implementation goes in, null restores the default where the slot has one, and
// the one replaced comes back (null when it was the default), so that the caller can put it back.
#pragma once
#include <type_traits>

template <typename T>
T* ReplaceSlot(T*& pSlot, std::type_identity_t<T>* pNew, std::type_identity_t<T>* pDefault = nullptr) {
    T* pOld = pSlot == pDefault ? nullptr : pSlot;
    pSlot = pNew ? pNew : pDefault;
    return pOld;
}
