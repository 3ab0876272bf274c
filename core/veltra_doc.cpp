/*
 * Gives program documents a default save that refuses whatever the path.
 */
#include "core/veltra_doc.h"

CVeltraDoc::CVeltraDoc() = default;

CVeltraDoc::~CVeltraDoc() = default;

bool CVeltraDoc::OnSaveDocument(const std::string&) {
    return false;
}
