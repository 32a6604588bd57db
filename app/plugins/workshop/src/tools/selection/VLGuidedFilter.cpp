/*
 * Runs a guided filter through a routine looked up by name in a shared library opened at run time.
 * Run and RunWithModule both get that routine from Open and hand the images to Call, which checks
 * them, sizes the target and passes raw pointers with row strides across the module boundary. Run
 * shares one loaded module between callers behind a mutex, while RunWithModule opens and closes
 * its own.
 */
#include "VLGuidedFilter.h"

#include "../../../guidedfilter/VLGuidedFilterModuleApi.h"

#include "AVX2LIB.h"
#include "VLDiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

// Either handle and routine are both set and error is empty, or both are null and error holds the
// reason. Callers test routine.
struct Loaded
{
    void* handle = nullptr;
    VLGuidedFilterRoutine routine = nullptr;
    QString error;
};

// Opens the module at `path`; on failure the handle stays null and `error`
// says why.
Loaded Open(const QString& path)
{
    Loaded loaded;
    // A name without a slash would make dlopen search the system's library folders, so anything
    // but an absolute path is refused.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        loaded.error = QStringLiteral("The guided filter module cannot be found (no library folder).");
        return loaded;
    }
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a filter run.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        loaded.error = QStringLiteral("The guided filter module %1 cannot be loaded: %2")
                           .arg(path, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error"));
        return loaded;
    }
    auto routine = reinterpret_cast<VLGuidedFilterRoutine>(dlsym(handle, VL_GUIDED_FILTER_ROUTINE));
    if (!routine) {
        loaded.error = QStringLiteral("The guided filter module %1 has no routine %2.")
                           .arg(path, QStringLiteral(VL_GUIDED_FILTER_ROUTINE));
        // The caller gets a null handle on this path and could not close the module itself.
        dlclose(handle);
        return loaded;
    }
    loaded.handle = handle;
    loaded.routine = routine;
    return loaded;
}

bool Call(VLGuidedFilterRoutine routine, const cv::Mat& guide, const cv::Mat& source, cv::Mat& target, int radius,
          double eps, QString* error)
{
    // CV_32F means one channel here, so a float image with several channels is refused too.
    if (guide.type() != CV_8UC3 || source.type() != CV_32F || guide.size() != source.size() || guide.empty()) {
        if (error)
            *error = QStringLiteral("The guided filter was given images of unexpected kinds or sizes.");
        return false;
    }
    target.create(source.size(), CV_32F);
    // The strides are bytes per row, so images with padded rows work without a copy.
    const VLGuidedFilterCall call{guide.data,   guide.step[0], source.ptr<float>(), source.step[0],
                                  target.ptr<float>(), target.step[0], source.cols, source.rows, radius, eps};
    if (routine(&call) != 0) {
        if (error)
            *error = QStringLiteral("The guided filter failed on a block of %1 x %2 pixels.")
                         .arg(source.cols)
                         .arg(source.rows);
        return false;
    }
    return true;
}

} // namespace

QString VLGuidedFilter::ModulePath()
{
    const QString sibling = AVX2LIB::LibraryPath();
    if (sibling.isEmpty())
        return QString();
    return QFileInfo(sibling).absolutePath() + QStringLiteral("/" VL_GUIDED_FILTER_MODULE);
}

bool VLGuidedFilter::Run(const cv::Mat& guide, const cv::Mat& source, cv::Mat& target, int radius, double eps,
                         QString* error)
{
    // Loaded once and kept; after a failed load the next use tries again.
    static QMutex mutex;
    static Loaded module;
    VLGuidedFilterRoutine routine = nullptr;
    {
        QMutexLocker lock(&mutex);
        if (!module.routine) {
            module = Open(ModulePath());
            if (!module.routine)
                VL_LOG(module.error);
        }
        // Copying the pointer lets the lock go before the slow filtering starts. It stays valid
        // because a loaded module is not closed here.
        routine = module.routine;
        if (!routine) {
            if (error)
                *error = module.error;
            return false;
        }
    }
    return Call(routine, guide, source, target, radius, eps, error);
}

bool VLGuidedFilter::RunWithModule(const QString& path, const cv::Mat& guide, const cv::Mat& source,
                                   cv::Mat& target, int radius, double eps, QString* error)
{
    Loaded loaded = Open(path);
    if (!loaded.routine) {
        if (error)
            *error = loaded.error;
        return false;
    }
    const bool ran = Call(loaded.routine, guide, source, target, radius, eps, error);
    // Must follow Call, since closing can unmap the routine's code.
    dlclose(loaded.handle);
    return ran;
}
