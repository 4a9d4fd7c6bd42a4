#pragma once
// TThumbnailLoader: makes the gallery's thumbnails on a thread of its own, from the data file
// loaded again, so that scrolling never waits on a file. The last file loaded stays loaded (its
// memory reused by the next), so the textures of one file, asked for together as they come into
// view, cost one load. The newest request is served first (what the user looks at now), and
// requests beyond a bounded queue, long scrolled past, are dropped.
//
//   loader->Request(key, "/game/city.bl4", texture);   // ... Made(key, image) or Failed(key, why)

#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "textures/PodTextures.h"

class TPodBdfStream;

// The texture's picture as the preview shows it. Raises the read's errors.
QImage TextureImage(TPodBdfStream& content, const TPodTexture& texture);

class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // The longer side of a thumbnail.
    static constexpr int ThumbnailSize = 96;
    // Requests waiting beyond this many: the oldest go.
    static constexpr size_t MaxWaiting = 256;

    explicit TThumbnailLoader(QObject* parent = nullptr);
    ~TThumbnailLoader() override;

    // Asks for the thumbnail of texture in the data file at path; key comes back with it.
    void Request(quint64 key, const std::string& path, const TPodTexture& texture);
    // Drops the requests waiting (another folder is shown).
    void DropRequests();
    // Whether nothing is waiting or being made.
    bool IsIdle() const;

signals:
    void Made(quint64 key, const QImage& image);
    void Failed(quint64 key, const QString& message);
    // The request was dropped unserved (the queue was full): asked again when needed.
    void Dropped(quint64 key);
    // The last request waiting was served.
    void Idle();

private:
    struct TRequest {
        quint64 Key = 0;
        std::string Path;
        TPodTexture Texture;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TRequest> waiting_; // the newest at the front
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
