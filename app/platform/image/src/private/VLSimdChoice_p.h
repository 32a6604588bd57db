#pragma once

// The choice of a kernel's vector build, shared by every kernel Highway
// compiles once per instruction set: the builds are listed best first, and
// the processor's best one runs, or the one VL_SIMD_TARGET names (in any
// case; "plain" for none), so that each build can be tested on a processor
// that has better ones. A build the processor lacks is never chosen. Only
// the x86 sets are listed; elsewhere no build is.
//
// The entry macros belong in the HWY_ONCE part of a kernel's source, where
// its target namespaces (N_AVX2, ...) are complete and HWY_TARGETS is the
// set the kernel was compiled for.

#include <QByteArray>

#include <hwy/targets.h>

#include <initializer_list>

// One entry of a build list for each x86 set compiled in:
// {HWY_AVX2, "AVX2", routines}, with its comma; nothing for a set that is
// not. The routines may be a braced list.
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
#define VL_SIMD_BUILD_AVX3(...) {HWY_AVX3, "AVX3", __VA_ARGS__},
#else
#define VL_SIMD_BUILD_AVX3(...)
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
#define VL_SIMD_BUILD_AVX2(...) {HWY_AVX2, "AVX2", __VA_ARGS__},
#else
#define VL_SIMD_BUILD_AVX2(...)
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
#define VL_SIMD_BUILD_SSE4(...) {HWY_SSE4, "SSE4", __VA_ARGS__},
#else
#define VL_SIMD_BUILD_SSE4(...)
#endif

// The entries of a kernel whose build is one routine, ROUTINE in each
// target namespace, best first.
#define VL_SIMD_BUILDS(ROUTINE)                                                                                        \
    VL_SIMD_BUILD_AVX3(&N_AVX3::ROUTINE)                                                                               \
    VL_SIMD_BUILD_AVX2(&N_AVX2::ROUTINE)                                                                               \
    VL_SIMD_BUILD_SSE4(&N_SSE4::ROUTINE)

// A kernel's build: its instruction set (a Highway target bit), its name as
// VL_SIMD_TARGET gives it, and its routine, or a struct of routines.
template <typename Routines>
struct VLSimdBuild
{
    long long target;
    const char* name;
    Routines routines;
};

// VL_SIMD_TARGET as the choice reads it: trimmed, in upper case.
inline QByteArray VLSimdForcedTarget()
{
    return qgetenv("VL_SIMD_TARGET").trimmed().toUpper();
}

// Of the builds from first to last (best first; any type with a target and
// a name), the one to run: the first this processor supports, or only the
// one VL_SIMD_TARGET names. Null where it says "PLAIN" or none is left.
template <typename Build>
const Build* VLSimdChosenBuild(const Build* first, const Build* last, const QByteArray& forced = VLSimdForcedTarget())
{
    if (forced == "PLAIN")
        return nullptr;
    const long long supported = hwy::SupportedTargets();
    for (const Build* build = first; build != last; ++build)
        if ((supported & build->target) && (forced.isEmpty() || forced == build->name))
            return build;
    return nullptr;
}

// The routines of the build to run; plain where VL_SIMD_TARGET says "PLAIN",
// lacking where no build is left (the processor lacks the one it names, or
// none is compiled in). The caller keeps the answer in a function-local
// static, so the choice is made once:
//     static const Routine routine = VLSimdChoose<Routine>({VL_SIMD_BUILDS(Row)});
template <typename Routines>
Routines VLSimdChoose(std::initializer_list<VLSimdBuild<Routines>> builds, Routines plain, Routines lacking)
{
    const QByteArray forced = VLSimdForcedTarget();
    if (const VLSimdBuild<Routines>* build = VLSimdChosenBuild(builds.begin(), builds.end(), forced))
        return build->routines;
    return forced == "PLAIN" ? plain : lacking;
}

// The same with one answer, none, for both.
template <typename Routines>
Routines VLSimdChoose(std::initializer_list<VLSimdBuild<Routines>> builds, Routines none = Routines())
{
    return VLSimdChoose<Routines>(builds, none, none);
}
