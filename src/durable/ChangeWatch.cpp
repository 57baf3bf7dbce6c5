#include "ChangeWatch.h"

#include "FileSystemKind.h"
#include "SystemCalls.h"
#include "SystemFile.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace shelfmark {
namespace {

constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEvents = IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ONLYDIR;

} // namespace

ChangeWatch::ChangeWatch(QString path) : m_path(std::move(path)) {}

ChangeWatch::~ChangeWatch() { stop(); }

bool ChangeWatch::hearsEveryWriterOn(long fileSystemType)
{
    return !FileSystemKind::ofType(fileSystemType).unseenWriters;
}

void ChangeWatch::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = m_fileWatch = m_folderWatch = -1;
}

void ChangeWatch::restart()
{
    m_changed = false;
    // The file a link leads to is the one that changes; its name is what its folder reports.
    const QString target = SystemFile::finalPath(m_path);
    const QFileInfo info(target);
    m_name = QFile::encodeName(info.fileName());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    struct statfs system {
    };
    const bool sees = ::statfs(folder.constData(), &system) == 0
                      && hearsEveryWriterOn(static_cast<long>(system.f_type));
    if (!sees) {
        stop();
        return;
    }
    // The inotify instance is kept from one start to the next: closing one waits for the
    // kernel's grace period, some 13 ms, which every Update would otherwise pay.
    if (m_fd < 0)
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        // What came before is the past this start leaves behind.
        alignas(struct inotify_event) std::array<char, 4096> buffer;
        while (::read(m_fd, buffer.data(), buffer.size()) > 0) {
        }
        // A watch on a file that no longer has the name would report another file's changes.
        if (m_fileWatch >= 0)
            ::inotify_rm_watch(m_fd, m_fileWatch);
        m_fileWatch = -1;
        m_folderWatch = ::inotify_add_watch(m_fd, folder.constData(), kFolderEvents);
        m_fileWatch = ::inotify_add_watch(m_fd, QFile::encodeName(target).constData(), kFileEvents);
    }
    // A missing file is watched through its folder alone, which tells when it comes.
    if (m_folderWatch < 0 || (m_fileWatch < 0 && errno != ENOENT))
        stop();
    m_stamped = SystemFile::stampOf(m_path, m_stamp) == 0;
}

ChangeWatch::Sighting ChangeWatch::look(const SystemFile &open)
{
    // The queue first: a change after the stat is then told by the next look, never lost.
    const bool heard = heardOfChange();
    Sighting seen;
    if ((seen.error = open.pathState(seen.state)) != 0)
        return seen;
    seen.written = heard || !m_stamped || seen.state.open != m_stamp;
    return seen;
}

bool ChangeWatch::heardOfChange()
{
    if (m_fd < 0)
        return true;
    // Events come whole; a buffer this size holds at least one with the longest name.
    alignas(struct inotify_event)
        std::array<char, 16 * (sizeof(struct inotify_event) + NAME_MAX + 1)>
            buffer;
    for (;;) {
        const ssize_t got =
            systemcall::retrying([&] { return ::read(m_fd, buffer.data(), buffer.size()); });
        if (got < 0 && errno != EAGAIN)
            m_changed = true;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // A lost event could be any change.
            if (event->mask & IN_Q_OVERFLOW) {
                m_changed = true;
                continue;
            }
            // A watch given up at the last start still reports its end.
            if (event->wd != m_fileWatch && event->wd != m_folderWatch)
                continue;
            if (event->wd == m_folderWatch && !(event->mask & IN_IGNORED)) {
                // Other files of the folder come and go without touching the catalogue.
                if (event->len == 0 || std::strcmp(event->name, m_name.constData()) != 0)
                    continue;
            }
            m_changed = true;
        }
    }
    return m_changed;
}

} // namespace shelfmark
