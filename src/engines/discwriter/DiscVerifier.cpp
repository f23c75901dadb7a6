/*
 * Checks a written disc or image file against the MD5 checksums recorded in its ISO file system.
 * Blocks come through DiscBlocks: ImageBlocks reads a plain file with pread, and DriveBlocks reads
 * a disc held by libburn. verifyDisc wraps either one in a libisofs data source whose read
 * callback enforces cancel and read budgets, then imports the tree and gathers each file's
 * sections and recorded MD5. It hashes the files on worker threads while the calling thread
 * reports progress, and only when every file matched does it check the whole session against its
 * session checksum and tag. verifyImageFile and verifyDriveDisc open the blocks and call
 * verifyDisc, and verifyFailureText turns a result into text.
 */
#include "engines/discwriter/DiscVerifier.h"

#include "engines/discwriter/GrabbedDrive.h"
#include "engines/discwriter/OpticalDrives.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel::engines::discwriter {

namespace {

// Every block offset in this file is block * 2048; the image reader, the drive reader and libisofs
// all use this sector size.
constexpr qint64 kBlockBytes = 2048;
// A disc whose size its reader cannot tell is taken to be no bigger than a
// dual-layer Blu-ray.
constexpr qint64 kMaxDiscBlocks = qint64(50) * 1024 * 1024 * 1024 / kBlockBytes;

// Turns an errno value into the C library's message, decoded from the local 8-bit encoding.
QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Owns the descriptor and closes it when destroyed; copying is deleted so that only one object
// ever closes it.
class ImageBlocks : public DiscBlocks {
public:
    explicit ImageBlocks(int fd) : m_fd(fd) {}
    ~ImageBlocks() override { ::close(m_fd); }
    ImageBlocks(const ImageBlocks&) = delete;
    ImageBlocks& operator=(const ImageBlocks&) = delete;

    // Loops pread until all count * 2048 bytes are in, going on from wherever a short read stopped
    // and retrying on EINTR. A zero read means the file ended early. For example, block 10 with
    // count 4 asks for 8192 bytes at offset 20480, and if the file is shorter the message names
    // block 13.
    bool read(qint64 block, char* buffer, int count, QString* error) override {
        const qint64 wanted = count * kBlockBytes;
        qint64 done = 0;
        while (done < wanted) {
            const ssize_t got =
                ::pread(m_fd, buffer + done, wanted - done, block * kBlockBytes + done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                *error = systemError(errno);
                return false;
            }
            if (got == 0) {
                *error = QStringLiteral("the image ends before block %1").arg(block + count - 1);
                return false;
            }
            done += got;
        }
        return true;
    }
    // Big reads: the file system reads ahead and MD5 works on long runs.
    int preferredBlocks() const override { return 512; }
    // pread carries its own offset and moves no shared file position, so several threads may read
    // the one descriptor at once.
    bool concurrentReads() const override { return true; }
    // The file size divided by 2048, rounded down, so a trailing partial block is not counted; -1
    // when fstat fails.
    qint64 blockCount() const override {
        struct stat status {};
        return ::fstat(m_fd, &status) == 0 ? qint64(status.st_size) / kBlockBytes : -1;
    }

private:
    int m_fd;
};

// Holds the drive pointer without owning it.
class DriveBlocks : public DiscBlocks {
public:
    explicit DriveBlocks(burn::burn_drive* drive) : m_drive(drive) {}
    // Takes a message mark first so that failureText sees only the library messages this read
    // produced, falling back to "block N cannot be read". A trailing period is dropped because
    // callers put the text inside parentheses of a longer sentence.
    bool read(qint64 block, char* buffer, int count, QString* error) override {
        const qint64 mark = libraryMessageMark();
        off_t got = 0;
        if (burn::burn_read_data(m_drive, block * kBlockBytes, buffer, count * kBlockBytes, &got,
                                 0) <= 0) {
            *error = failureText(libraryMessagesSince(mark),
                                 QStringLiteral("block %1 cannot be read").arg(block));
            if (error->endsWith(QLatin1Char('.'))) {
                error->chop(1);
            }
            return false;
        }
        return true;
    }
    // 64 KiB: what every drive takes in one command.
    int preferredBlocks() const override { return 32; }
    // One head: reading two places at once only makes it seek.
    bool concurrentReads() const override { return false; }

private:
    burn::burn_drive* m_drive;
};

// libisofs reads the descriptors and the tree through this, one block at a
// time. Loading a tree reads each of its blocks a few times at most (the
// ISO 9660 and Joliet trees, the checksum of the tree); libisofs follows a
// directory that points back at one above it until memory runs out, reading
// the same blocks again and again, and a tree that claims more than the disc
// holds needs more reads than the disc has blocks. Either is refused. Cancel
// stops the loading at the next block.
constexpr int kMaxReadsOfOneBlock = 16;

// Per-import state that libisofs carries in source->data and hands back to each callback;
// freeSource deletes it. readsLeft is the budget for the whole import, readsOfBlock counts reads
// per block, and the two flags let verifyDisc tell a cancel or a refused tree from a plain read
// error.
struct SourceData {
    DiscBlocks* blocks = nullptr;
    QString lastError;
    const std::atomic<bool>* cancel = nullptr;
    qint64 readsLeft = 0;
    QHash<uint32_t, int> readsOfBlock;
    bool cancelled = false;
    bool tooManyReads = false;
};

// The blocks are already open and owned by the caller, so opening and closing the source do
// nothing and report success with 1.
int openSource(IsoDataSource*) {
    return 1;
}

int closeSource(IsoDataSource*) {
    return 1;
}

// Reads one block for libisofs, checking cancel before the read budgets, so a cancel is reported
// as such even when a budget is also spent. A read error leaves its text in lastError.
int readSourceBlock(IsoDataSource* source, uint32_t lba, uint8_t* buffer) {
    auto* const data = static_cast<SourceData*>(source->data);
    if (data->cancel && data->cancel->load()) {
        data->cancelled = true;
        return ISO_DATA_SOURCE_FAILURE;
    }
    // The total budget is checked first and short-circuits, so a read refused for it leaves the
    // per-block count untouched. For a 1000-block image the budget is 5024, and the 5025th read
    // takes it to -1; the 17th read of any one block is also refused.
    if (--data->readsLeft < 0 || ++data->readsOfBlock[lba] > kMaxReadsOfOneBlock) {
        data->tooManyReads = true;
        return ISO_DATA_SOURCE_FAILURE;
    }
    return data->blocks->read(lba, reinterpret_cast<char*>(buffer), 1, &data->lastError)
               ? 1
               : ISO_DATA_SOURCE_FAILURE;
}

// libisofs calls this when the source's last reference goes; nulling data keeps a second call from
// deleting the state again.
void freeSource(IsoDataSource* source) {
    delete static_cast<SourceData*>(source->data);
    source->data = nullptr;
}

// Lets unique_ptr release each libisofs object through that library's own unref or free function.
struct ImageDeleter {
    void operator()(IsoImage* image) const { iso_image_unref(image); }
    void operator()(IsoDataSource* source) const { iso_data_source_unref(source); }
    void operator()(IsoReadOpts* options) const { iso_read_opts_free(options); }
};

// At most this many threads hash at once.
constexpr unsigned kMaxWorkers = 4;

// A file stays Unchecked until the worker that took it finishes or gives up on it.
enum class FileCheck { Unchecked, Matched, Mismatched, Unreadable };

// Counts a worker as finished however it leaves.
struct FinishedMark {
    // Its destructor bumps the count even when a worker returns early on a cancel or a failed
    // read, so the waiting loop in verifyDisc still ends.
    std::atomic<int>& count;
    ~FinishedMark() { ++count; }
};

// One file's MD5 by libisofs's routines.
class Md5Sum {
public:
    Md5Sum() { iso_md5_start(&m_context); }
    // A sum that is dropped without finish(), as after a cancel or a failed read in the middle of
    // a file, still has its context ended here while m_context is non-null.
    ~Md5Sum() {
        if (m_context) {
            char ignored[16];
            iso_md5_end(&m_context, ignored);
        }
    }
    Md5Sum(const Md5Sum&) = delete;
    Md5Sum& operator=(const Md5Sum&) = delete;
    // Callers pass at most one chunk of bytes, so the narrowing to int keeps the length.
    void add(char* data, qint64 length) {
        iso_md5_compute(m_context, data, static_cast<int>(length));
    }
    // Ends the sum.
    QByteArray finish() {
        QByteArray sum(16, '\0');
        iso_md5_end(&m_context, sum.data());
        return sum;
    }

private:
    void* m_context = nullptr;
};

struct FileToCheck {
    QString path;
    QByteArray md5; // empty: none recorded
    QList<iso_file_section> sections;
    qint64 size = 0;
    // Another file with the same data (a hard link, or a copy the writer
    // stored once): its sum serves for this one too. -1: none.
    qsizetype sameDataAs = -1;
};

// Both sums must be 16 bytes, so a file with no recorded MD5, whose md5 is empty, never matches.
// const_cast is there only because the libisofs routine takes non-const pointers.
bool matches(const QByteArray& sum, const QByteArray& recorded) {
    return recorded.size() == 16 && sum.size() == 16 &&
           iso_md5_match(const_cast<char*>(sum.constData()),
                         const_cast<char*>(recorded.constData())) == 1;
}

// Marks every file whose data lies where an earlier file's does.
void findSharedData(QList<FileToCheck>* files) {
    // Keys each file by the text of its sections, such as "500:4096;520:100;". The first file with
    // a key becomes the reference, and later files with the same key point at its index. Files
    // without an MD5 or without sections keep -1.
    QHash<QByteArray, qsizetype> firstWithData;
    for (qsizetype index = 0; index < files->size(); ++index) {
        FileToCheck& file = (*files)[index];
        if (file.md5.isEmpty() || file.sections.isEmpty()) {
            continue;
        }
        QByteArray where;
        for (const iso_file_section& section : file.sections) {
            where +=
                QByteArray::number(section.block) + ':' + QByteArray::number(section.size) + ';';
        }
        const auto found = firstWithData.constFind(where);
        if (found == firstWithData.cend()) {
            firstWithData.insert(where, index);
        } else {
            file.sameDataAs = found.value();
        }
    }
}

// libisofs returns a malloc'd path, which is freed here; free on a null pointer does nothing.
// Leading slashes are stripped, so "/docs/a.txt" becomes "docs/a.txt".
QString nodePath(IsoNode* node) {
    char* const path = iso_tree_get_node_path(node);
    QString text = path ? QString::fromUtf8(path) : QString();
    std::free(path);
    while (text.startsWith(QLatin1Char('/'))) {
        text.remove(0, 1);
    }
    return text;
}

// Walks the tree depth first and appends files in the order the iterator gives them; nodes that
// are neither directories nor files are skipped. A file whose sections cannot be fetched is still
// listed, with no sections and size 0.
bool collectFiles(IsoImage* image, IsoDir* dir, QList<FileToCheck>* files) {
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) != 1) {
        return false;
    }
    bool ok = true;
    IsoNode* node = nullptr;
    // A failing subdirectory makes ok false, which ends the loop while still reaching
    // iso_dir_iter_free below.
    while (ok && iso_dir_iter_next(iter, &node) == 1) {
        const IsoNodeType type = iso_node_get_type(node);
        if (type == LIBISO_DIR) {
            ok = collectFiles(image, reinterpret_cast<IsoDir*>(node), files);
            continue;
        }
        if (type != LIBISO_FILE) {
            continue;
        }
        auto* const file = reinterpret_cast<IsoFile*>(node);
        FileToCheck entry;
        entry.path = nodePath(node);
        char md5[16];
        if (iso_file_get_md5(image, file, md5, 0) == 1) {
            entry.md5 = QByteArray(md5, 16);
        }
        int count = 0;
        iso_file_section* sections = nullptr;
        if (iso_file_get_old_image_sections(file, &count, &sections, 0) == 1) {
            for (int i = 0; i < count; ++i) {
                entry.sections.append(sections[i]);
                entry.size += sections[i].size;
            }
            std::free(sections);
        }
        files->append(entry);
    }
    iso_dir_iter_free(iter);
    return ok;
}

} // namespace

namespace {

// The session as a whole: its blocks against the recorded session checksum
// (which ends where the checksum array begins), and the session tag libisofs
// writes after that array, whose own checksum covers the array too. A disc
// cut short by its last block, or changed outside every file (a directory
// record, a descriptor, the array), passes the file checks but not this one.
// Empty when the session matches; otherwise why not. `cancel` stops it (the
// answer is then empty too; the caller asks the flag).
QString sessionProblem(DiscBlocks& blocks, uint32_t start, uint32_t end, const char recorded[16],
                       qsizetype fileCount, const std::atomic<bool>& cancel) {
    // The array holds 16 bytes for the session and for each file.
    const qint64 arrayBlocks = (qint64(fileCount) + 1) * 16 / kBlockBytes + 1;
    // One block at a time is enough while searching for the tag.
    std::vector<char> block(static_cast<size_t>(kBlockBytes));
    qint64 tagBlock = -1;
    uint32_t position = 0;
    uint32_t rangeStart = 0;
    uint32_t rangeSize = 0;
    char tagged[16];
    QString error;
    // Tries blocks end through end + arrayBlocks and stops at the first one that decodes as a tag.
    // With 1000 files the array takes 1001 * 16 = 16016 bytes, so arrayBlocks is 16016 / 2048 + 1
    // = 8, and blocks end to end + 8 are tried.
    for (qint64 at = end; at <= end + arrayBlocks && tagBlock < 0; ++at) {
        // A read failing here is reported as a missing tag, with the reader's text appended.
        if (!blocks.read(at, block.data(), 1, &error)) {
            return QStringLiteral("the session checksum tag is missing (%1)").arg(error);
        }
        int type = 0;
        uint32_t next = 0;
        if (iso_util_decode_md5_tag(block.data(), &type, &position, &rangeStart, &rangeSize, &next,
                                    tagged, 1) == 1) {
            tagBlock = at;
        }
    }
    if (tagBlock < 0) {
        return QStringLiteral("the session checksum tag is missing after block %1").arg(end);
    }
    // The tag must name the block it was found at and cover exactly from the session start up to
    // itself; with start 0 and the tag found at block 1208, rangeStart must be 0 and rangeSize
    // 1208.
    if (position != tagBlock || rangeStart != start || rangeSize != tagBlock - start) {
        return QStringLiteral("the session checksum tag at block %1 is damaged").arg(tagBlock);
    }
    // At least one block per read even if a reader asks for none.
    const int chunk = std::max(1, blocks.preferredBlocks());
    std::vector<char> buffer(static_cast<size_t>(chunk * kBlockBytes));
    void* context = nullptr;
    iso_md5_start(&context);
    // Every return after iso_md5_start calls this once, ending the running context whether or not
    // its sum is wanted.
    const auto finish = [&context](char sum[16]) {
        iso_md5_end(&context, sum);
    };
    // Hashes blocks start to tagBlock - 1, so the tag's sum covers the checksum array as well.
    for (qint64 at = start; at < tagBlock;) {
        if (cancel.load()) {
            char ignored[16];
            finish(ignored);
            return {};
        }
        // No read crosses end, so the running sum is taken at exactly that block. For example,
        // with chunk 32, start 0 and end 1000, reads of 32 reach 992, one read of 8 reaches 1000,
        // and reading then goes on toward the tag.
        const qint64 stop = at < end ? end : tagBlock;
        const int count = static_cast<int>(std::min<qint64>(chunk, stop - at));
        if (!blocks.read(at, buffer.data(), count, &error)) {
            char ignored[16];
            finish(ignored);
            return QStringLiteral("block %1 of the session cannot be read (%2)").arg(at).arg(error);
        }
        iso_md5_compute(context, buffer.data(), count * static_cast<int>(kBlockBytes));
        at += count;
        if (at == end) {
            void* copy = nullptr;
            // The clone is ended for the session sum while the original context keeps running
            // toward the tag.
            iso_md5_clone(context, &copy);
            char sum[16];
            iso_md5_end(&copy, sum);
            if (iso_md5_match(sum, const_cast<char*>(recorded)) != 1) {
                char ignored[16];
                finish(ignored);
                return QStringLiteral("the blocks of the session do not match its checksum");
            }
        }
    }
    char sum[16];
    finish(sum);
    if (iso_md5_match(sum, tagged) != 1) {
        return QStringLiteral("the session checksum tag does not match the session");
    }
    return {};
}

} // namespace

// Hands back an ImageBlocks that owns the descriptor, or null with *error saying why.
std::unique_ptr<DiscBlocks> openImageBlocks(const QString& path, QString* error) {
    // Opened without blocking, then refused unless it is a plain file: a
    // FIFO or a device would wait for a writer, or feed bytes for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno from open goes straight into the message.
    if (fd < 0) {
        *error = QStringLiteral("%1 cannot be opened: %2").arg(path, systemError(errno));
        return nullptr;
    }
    struct stat status {};
    // When fstat fails, status stays zeroed, so st_mode 0 picks the last message, which uses errno
    // saved before close could change it.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int failure = errno;
        ::close(fd);
        *error = S_ISDIR(status.st_mode)
                     ? QStringLiteral("%1 is a folder, so it is no disc image").arg(path)
                 : status.st_mode != 0
                     ? QStringLiteral("%1 is not a plain file (a pipe or a device), so it "
                                      "is no disc image")
                           .arg(path)
                     : QStringLiteral("%1 cannot be opened: %2").arg(path, systemError(failure));
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // From here on ImageBlocks owns fd and closes it.
    return std::make_unique<ImageBlocks>(fd);
}

// Wraps the drive without owning it.
std::unique_ptr<DiscBlocks> driveBlocks(burn::burn_drive* drive) {
    return std::make_unique<DriveBlocks>(drive);
}

// Order matters: the source must exist before the import, the import before the session checksum
// and the file list, and the session check runs only after all files matched.
VerifyResult verifyDisc(DiscBlocks& blocks, qint64 startBlock, const std::atomic<bool>& cancel,
                        const VerifyProgressFunction& progress) {
    VerifyResult result;
    // A cancel asked for before anything starts returns at once, before the libraries are touched.
    if (cancel.load()) {
        result.outcome = VerifyResult::Outcome::Cancelled;
        return result;
    }
    if (!ensureBurnLibraries()) {
        result.reason = QStringLiteral("the disc image library could not be started");
        return result;
    }
    auto* const rawSource =
        static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource))); // libisofs free()s it
    if (!rawSource) {
        result.reason = QStringLiteral("out of memory");
        return result;
    }
    auto* const sourceData = new SourceData;
    sourceData->blocks = &blocks;
    sourceData->cancel = &cancel;
    // The budget is four reads per block plus 1024. For 1000 blocks that is 5024, and when the
    // size is unknown it rests on 50 GiB / 2048 = 26214400 blocks.
    const qint64 discBlocks = blocks.blockCount() > 0 ? blocks.blockCount() : kMaxDiscBlocks;
    sourceData->readsLeft = 4 * discBlocks + 1024;
    // This single reference belongs to the unique_ptr below, which releases it on every return.
    rawSource->refcount = 1;
    rawSource->open = openSource;
    rawSource->close = closeSource;
    rawSource->read_block = readSourceBlock;
    rawSource->free_data = freeSource;
    rawSource->data = sourceData;
    const std::unique_ptr<IsoDataSource, ImageDeleter> source(rawSource);

    IsoReadOpts* rawOptions = nullptr;
    if (iso_read_opts_new(&rawOptions, 0) < 0) {
        result.reason = QStringLiteral("out of memory");
        return result;
    }
    const std::unique_ptr<IsoReadOpts, ImageDeleter> options(rawOptions);
    // Makes libisofs look for the descriptors at the start of the session being verified rather
    // than at block 0.
    iso_read_opts_set_start_block(rawOptions, static_cast<uint32_t>(startBlock));
    iso_read_opts_set_no_aaip(rawOptions, 0);
    // Refuses a tree whose recorded checksums do not match.
    iso_read_opts_set_no_md5(rawOptions, 0);

    IsoImage* rawImage = nullptr;
    if (iso_image_new("verify", &rawImage) < 0) {
        result.reason = QStringLiteral("out of memory");
        return result;
    }
    const std::unique_ptr<IsoImage, ImageDeleter> image(rawImage);
    // A cancel or a refused tree also makes the import fail, so the flags are checked first to
    // name the real cause.
    const int imported = iso_image_import(rawImage, rawSource, rawOptions, nullptr);
    if (sourceData->cancelled) {
        result.outcome = VerifyResult::Outcome::Cancelled;
        return result;
    }
    if (sourceData->tooManyReads) {
        result.reason = QStringLiteral("the directory tree of the disc loops or claims more "
                                       "entries than the disc can hold");
        return result;
    }
    // The reader's own error text is preferred to libisofs's general code message.
    if (imported < 0) {
        const char* text = iso_error_to_msg(imported);
        QString reason = QStringLiteral("the file system cannot be read");
        if (!sourceData->lastError.isEmpty()) {
            reason += QStringLiteral(" (") + sourceData->lastError + QLatin1Char(')');
        } else if (text) {
            reason += QStringLiteral(" (") + QString::fromUtf8(text) + QLatin1Char(')');
        }
        result.reason = reason;
        return result;
    }

    uint32_t start = 0;
    uint32_t end = 0;
    char sessionMd5[16];
    // Without a recorded session checksum there is nothing to compare, which is reported as
    // NoChecksums rather than as a failure.
    if (iso_image_get_session_md5(rawImage, &start, &end, sessionMd5, 0) != 1) {
        result.outcome = VerifyResult::Outcome::NoChecksums;
        return result;
    }

    QList<FileToCheck> files;
    if (!collectFiles(rawImage, iso_image_get_root(rawImage), &files)) {
        result.reason = QStringLiteral("the folders of the disc cannot be listed");
        return result;
    }
    findSharedData(&files);
    // Only files read for themselves count toward total, which drives both the size check and the
    // progress percent.
    qint64 total = 0;
    for (const FileToCheck& file : files) {
        if (file.sameDataAs < 0) {
            total += file.size;
        }
    }
    // Files of a disc share data only as hard links; more data than the disc
    // holds means entries that overlap, and reading them would take for ever.
    if (blocks.blockCount() > 0 && total > blocks.blockCount() * kBlockBytes) {
        // For example, a 1000-block image holds 2048000 bytes, so files claiming 3 MB of distinct
        // data are refused before any is read.
        result.reason = QStringLiteral("the files of the disc claim more data than it holds");
        return result;
    }

    // MD5 is the cost of a check from the page cache: files are hashed on
    // as many threads as there are cores where the blocks allow it.
    const int workers =
        blocks.concurrentReads()
            ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, kMaxWorkers))
            : 1;
    // The chunk sets both the buffer size and the largest read a worker makes.
    const int chunkBlocks = std::max(1, blocks.preferredBlocks());
    // nextFile hands each index to exactly one worker, so each checks and sums entry has a single
    // writer. stop is set on a cancel or the first failed read, and reasonMutex guards
    // result.reason, the only result field workers touch.
    std::atomic<qint64> bytesRead{0};
    std::atomic<qsizetype> nextFile{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> finished{0};
    std::mutex reasonMutex;
    std::vector<FileCheck> checks(static_cast<size_t>(files.size()), FileCheck::Unchecked);
    std::vector<QByteArray> sums(static_cast<size_t>(files.size()));

    // Each worker takes indices until the list ends or stop is set, hashing each file's sections
    // in order through one buffer.
    const auto checkFiles = [&] {
        const FinishedMark mark{finished};
        std::vector<char> buffer(static_cast<size_t>(chunkBlocks * kBlockBytes));
        for (qsizetype index = nextFile++; index < files.size() && !stop.load();
             index = nextFile++) {
            const FileToCheck& file = files[index];
            FileCheck& check = checks[static_cast<size_t>(index)];
            // A file with no recorded MD5 is counted as mismatched so that it appears among the
            // failed files.
            if (file.md5.isEmpty()) {
                check = FileCheck::Mismatched;
                continue;
            }
            if (file.sameDataAs >= 0) {
                continue; // judged once the file with the same data is read
            }
            Md5Sum sum;
            for (const iso_file_section& section : file.sections) {
                qint64 left = section.size;
                qint64 block = section.block;
                while (left > 0 && check == FileCheck::Unchecked) {
                    if (cancel.load()) {
                        cancelled = true;
                        stop = true;
                        return;
                    }
                    // For example, a 5000-byte section with a 512-block chunk gives bytes 5000 and
                    // count 3. Three whole blocks (6144 bytes) are read, but only 5000 bytes are
                    // hashed.
                    const qint64 bytes = std::min<qint64>(left, chunkBlocks * kBlockBytes);
                    const int count = static_cast<int>((bytes + kBlockBytes - 1) / kBlockBytes);
                    QString error;
                    // Only the first failing file's reason is kept; setting stop makes the other
                    // workers quit at their next file.
                    if (!blocks.read(block, buffer.data(), count, &error)) {
                        check = FileCheck::Unreadable;
                        const std::lock_guard lock(reasonMutex);
                        if (result.reason.isEmpty()) {
                            result.reason =
                                QStringLiteral("%1 cannot be read (%2)").arg(file.path, error);
                        }
                        stop = true;
                        return;
                    }
                    sum.add(buffer.data(), bytes);
                    left -= bytes;
                    block += count;
                    // Counts hashed bytes, not bytes read, so the percent reaches exactly 100 of
                    // total.
                    bytesRead += bytes;
                }
            }
            // Kept so that files sharing this data can be judged after the threads end.
            QByteArray& digest = sums[static_cast<size_t>(index)];
            digest = sum.finish();
            check = matches(digest, file.md5) ? FileCheck::Matched : FileCheck::Mismatched;
        }
    };

    // lastPercent is touched only by this thread, so each percent goes out once and in rising
    // order.
    int lastPercent = -1;
    const auto report = [&] {
        const qint64 done = bytesRead.load();
        const int percent =
            total > 0 ? static_cast<int>(std::min<qint64>(100, done * 100 / total)) : 100;
        if (percent > lastPercent) {
            lastPercent = percent;
            if (progress) {
                progress(percent);
            }
        }
    };
    // Reports 0 before any worker starts.
    report();
    {
        // jthreads join when this block ends, so every worker has returned before the flags,
        // checks or sums are read below.
        std::vector<std::jthread> threads;
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back(checkFiles);
        }
        // Progress comes from this thread alone, so a caller needs no lock.
        while (finished.load() < workers) {
            // Polls every 20 ms; the workers themselves never call progress.
            report();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Workers set stop only on a cancel or a read failure, and both return here or just below, so
    // past this point every file was read in full.
    if (cancelled.load()) {
        result.outcome = VerifyResult::Outcome::Cancelled;
        return result;
    }
    if (!result.reason.isEmpty()) {
        return result;
    }
    // Sends 100 once all data is in.
    report();
    // References always have an MD5 and sections and were all read, so their sums are filled.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const qsizetype same = files[i].sameDataAs;
        if (same >= 0) {
            checks[static_cast<size_t>(i)] = matches(sums[static_cast<size_t>(same)], files[i].md5)
                                                 ? FileCheck::Matched
                                                 : FileCheck::Mismatched;
        }
    }
    // files counts every entry, including those that share data.
    for (qsizetype i = 0; i < files.size(); ++i) {
        ++result.files;
        if (checks[static_cast<size_t>(i)] != FileCheck::Matched) {
            result.failedFiles.append(files[i].path);
        }
    }
    // Shared data is counted once, as it was read once.
    result.bytes = bytesRead.load();
    // The session check runs only when every file matched, since a file mismatch already fails the
    // disc.
    if (result.failedFiles.isEmpty()) {
        const QString problem =
            sessionProblem(blocks, start, end, sessionMd5, files.size(), cancel);
        // sessionProblem returns empty on cancel, so the flag is what tells a cancel from a match.
        if (cancel.load()) {
            result.outcome = VerifyResult::Outcome::Cancelled;
            return result;
        }
        if (!problem.isEmpty()) {
            result.reason = problem;
            return result;
        }
    }
    // Reached with failed files, or with all matched and a matching session.
    result.outcome = result.failedFiles.isEmpty() ? VerifyResult::Outcome::Matched
                                                  : VerifyResult::Outcome::Mismatched;
    return result;
}

// Waits up to 100 × 100 ms, about 10 s, while the disc reports unready.
std::unique_ptr<GrabbedDrive> grabWrittenDisc(const QString& address, QString* error) {
    // Grabbing loads the tray of a drive that can close it.
    auto drive = GrabbedDrive::grab(address, error);
    if (!drive) {
        return nullptr;
    }
    burn::burn_disc_status status = burn::burn_disc_get_status(drive->drive());
    for (int i = 0; i < 100 && status == burn::BURN_DISC_UNREADY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = burn::burn_disc_get_status(drive->drive());
    }
    // Only a full or appendable disc has written data to read back.
    if (status != burn::BURN_DISC_FULL && status != burn::BURN_DISC_APPENDABLE) {
        *error = QStringLiteral("there is no written disc in the drive %1 (close its tray and "
                                "check the disc with vantrel-cli verify)")
                     .arg(address);
        return nullptr;
    }
    return drive;
}

// The start of the last session as libburn reports it; 0 when it cannot tell.
qint64 lastSessionStart(burn::burn_drive* drive) {
    int start = 0;
    return burn::burn_disc_get_msc1(drive, &start) > 0 ? start : 0;
}

// When the file cannot be opened, the result carries only the reason set by openImageBlocks.
VerifyResult verifyImageFile(const QString& path, const std::atomic<bool>& cancel,
                             const VerifyProgressFunction& progress) {
    VerifyResult result;
    const auto blocks = openImageBlocks(path, &result.reason);
    return blocks ? verifyDisc(*blocks, 0, cancel, progress) : result;
}

// Looks the letter up upper-cased and rescans the drives once before giving up.
VerifyResult verifyDriveDisc(QChar driveLetter, const std::atomic<bool>& cancel,
                             const VerifyProgressFunction& progress) {
    VerifyResult result;
    if (!ensureBurnLibraries()) {
        result.reason = QStringLiteral("the disc library could not be started");
        return result;
    }
    OpticalDrive found;
    if (!findOpticalDrive(driveLetter.toUpper(), &found)) {
        scanOpticalDrives();
        if (!findOpticalDrive(driveLetter.toUpper(), &found)) {
            result.reason = QStringLiteral("there is no optical drive %1:").arg(driveLetter);
            return result;
        }
    }
    // drive lives until the return, and blocks, declared after it, is destroyed first, so the
    // drive stays grabbed throughout the verify.
    const auto drive = grabWrittenDisc(found.address, &result.reason);
    if (!drive) {
        return result;
    }
    const auto blocks = driveBlocks(drive->drive());
    return verifyDisc(*blocks, lastSessionStart(drive->drive()), cancel, progress);
}

// Unreadable and Matched fall through to whatever reason the result holds.
QString verifyFailureText(const VerifyResult& result) {
    switch (result.outcome) {
    case VerifyResult::Outcome::Mismatched:
        return result.failedFiles.join(QStringLiteral(", "));
    case VerifyResult::Outcome::NoChecksums:
        return QStringLiteral("the disc carries no recorded checksums");
    case VerifyResult::Outcome::Cancelled:
        return QStringLiteral("the verification was stopped");
    case VerifyResult::Outcome::Unreadable:
    case VerifyResult::Outcome::Matched:
        break;
    }
    return result.reason;
}

} // namespace vantrel::engines::discwriter
