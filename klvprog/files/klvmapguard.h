// Guarded mappings of files. Another program may cut a mapped file short; a
// touch of a page beyond the file's new end then raises SIGBUS, which would end
// the process. A guarded mapping's page met so is put back as a page of zeros
// of this process alone (the touch goes on there) and the mapping is marked
// cut: its owner sees that after the touch, stops relying on the mapping and
// has the damage told (KLVMappingCutTold).
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

// mmap(nullptr, length, prot, MAP_SHARED, fd, 0) under the guard; null on failure.
void* KLVMapGuarded(int fd, size_t length, int prot);
void KLVUnmapGuarded(void* map, size_t length);
// Set once a touch of the mapping met its file cut short; kept by the owner
// beside the mapping (null for no guarded mapping).
const std::atomic<bool>* KLVMappingCutFlag(const void* map);
inline bool KLVMappingCut(const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_acquire); }
// Whether any guarded mapping of the process was cut (one load: the common
// road, which a walk takes once a row: inline).
namespace KLVMapGuardState {
extern std::atomic<bool> anyCut;
}
inline bool KLVAnyMappingCut() { return KLVMapGuardState::anyCut.load(std::memory_order_acquire); }
// Tells the user once for the mapping that the file was cut short under it.
void KLVMappingCutTold(const void* map, const std::string& fileName);
