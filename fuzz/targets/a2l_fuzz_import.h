#pragma once
// The A2L fuzz targets that import: the input's first byte chooses the interface (bit 0: CAN), the text the
// caller takes from the rest goes through the whole import job into module.
#include "a2l_file_loader.h"
#include "a2l_target_interface.h"
#include "fuzz_target.h"
#include "streamingclass_a2l_module.h"

namespace a2lfuzz {

// True when the import succeeded.
inline bool importA2l(int kind, const QByteArray& text, StreamingClass_A2L_Module& module)
{
    const QString path = vkdfuzz::scratchFile(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
    A2L_FileLoader loader;
    loader.setTarget(path, kind, &module);
    loader.load_a2l_file();
    return loader.error_text().isEmpty();
}

inline int interfaceKind(vkdfuzz::Input& input)
{
    return input.u8() & 1 ? A2L_TARGET_CAN : A2L_TARGET_ETHERNET;
}

} // namespace a2lfuzz
