/*
 * Makes thumbnails on one worker thread, fed by a queue. The mutex guards the queue and the
 * stopping and busy flags, and is not held while a file is loaded or a picture scaled, so callers
 * are not kept waiting by that work. Results go back as queued calls, which emit the signals in
 * the thread this object lives in.
 */
#include "ui/ThumbnailLoader.h"

#include <QMetaObject>

#include <exception>
#include <new>

#include "imaging/PodUtils.h"
#include "pbdf/PodConst.h"
#include "platform/MemoryStream.h"
#include "textures/PodFile.h"
#include "textures/TextureImages.h"
#include "ui/DibImage.h"

// Gives a null image when no bitmap could be made, which Run reports as a failure.
QImage TextureImage(TPodBdfStream& content, const TPodTexture& texture) {
    TMemoryStream pixels;
    TMemoryStream palette;
    ReadTextureBytes(content, texture, pixels, palette);
    const TBitmapHandle dib = texture.IsPaletted()
                                  ? Pal8ToDib(pixels, palette, texture.Width, texture.Height)
                                  : Rgb565ToDib(pixels, texture.Width, texture.Height);
    return dib ? DibImage(*dib) : QImage();
}

TThumbnailLoader::TThumbnailLoader(QObject* parent) : QObject(parent) {
    // Started in the body, when all members are constructed, because Run uses the mutex and the
    // queue at once.
    worker_ = std::thread(&TThumbnailLoader::Run, this);
}

TThumbnailLoader::~TThumbnailLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_one();
    // Waits for a thumbnail in progress to be finished; the requests still waiting are discarded.
    worker_.join();
}

void TThumbnailLoader::Request(quint64 key, const std::string& path, const TPodTexture& texture) {
    {
        std::lock_guard lock(mutex_);
        // New requests enter at the front, where the worker also takes them, so the newest is
        // served first and the oldest is dropped when the queue is too long.
        waiting_.push_front(TRequest{key, path, texture});
        if (waiting_.size() > MaxWaiting) {
            const quint64 dropped = waiting_.back().Key;
            waiting_.pop_back();
            QMetaObject::invokeMethod(
                this, [this, dropped] { emit Dropped(dropped); }, Qt::QueuedConnection);
        }
    }
    wake_.notify_one();
}

// Sends no Dropped for the requests removed. One already taken by the worker still ends in Made or
// Failed.
void TThumbnailLoader::DropRequests() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

bool TThumbnailLoader::IsIdle() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty() && !busy_;
}

void TThumbnailLoader::Run() {
    // The file last loaded, kept for the next request of the same file.
    TPodFile file;
    std::string loaded;
    for (;;) {
        TRequest request;
        {
            std::unique_lock lock(mutex_);
            // Clearing busy_ and testing the queue under one lock keeps IsIdle consistent. Idle is
            // also sent before the first request if none is waiting yet.
            busy_ = false;
            if (waiting_.empty() && !stopping_) {
                QMetaObject::invokeMethod(
                    this, [this] { emit Idle(); }, Qt::QueuedConnection);
            }
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                return;
            }
            request = std::move(waiting_.front());
            waiting_.pop_front();
            busy_ = true;
        }
        QImage thumbnail;
        QString message;
        try {
            if (loaded != request.Path) {
                // Forgotten before loading, so that after a failed load the next request for this
                // path loads again instead of using what file then holds.
                loaded.clear();
                LoadPodFile(request.Path, file);
                loaded = request.Path;
            }
            const QImage picture = TextureImage(file.Stream, request.Texture);
            if (picture.isNull()) {
                message = QStringLiteral("The texture's picture could not be made");
            } else {
                thumbnail = picture.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation);
            }
        } catch (const std::bad_alloc&) {
            // An exception that left the thread's function would end the program, so a failure
            // becomes a message and the loop goes on.
            message = QString::fromLatin1(PodConst::SOutOfMemory);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        const quint64 key = request.Key;
        if (message.isEmpty()) {
            QMetaObject::invokeMethod(
                this, [this, key, thumbnail] { emit Made(key, thumbnail); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                this, [this, key, message] { emit Failed(key, message); }, Qt::QueuedConnection);
        }
    }
}
