// File services the rest of the system builds on: whole-file reads, atomic replacement
// (temporary file in the same folder, flushed, then renamed over the old one), the user's
// configuration folder, the trash and optional libraries.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Opens a file a user or a setting names for reading, only when it is a regular file: a folder,
// a device (which may never end) or a named pipe (whose open waits for a writer) is refused as a
// file that is not there, before any byte is read. -1 when refused, errno saying why (EISDIR for a
// folder, EINVAL for anything else that is no regular file).
int OpenFileToRead(const std::string& strPath);
// Whether OpenFileToRead opens it: for the readers that open the file their own way.
bool IsReadableFile(const std::string& strPath);

// The whole of a file OpenFileToRead opens.
bool ReadWholeFile(const std::string& strPath, std::string& bytes, std::string* pError = nullptr);
// Writes bytes to strPath so that a reader sees either the old file or the whole new one.
// On failure the old file is left as it was and pError says why.
bool WriteFileAtomically(const std::string& strPath, const std::string& bytes, std::string* pError = nullptr);

// The file a path names once symbolic links are followed (the path itself when it is none, or
// when the chain ends at a name that does not exist yet).
std::string ResolveSymbolicLinks(const std::string& strPath);

// The one atomic replacement of a file, for writers that write in parts: Create the temporary
// file, Write, Finish (flushed and closed), Commit (renamed over the target). Until Commit the old
// file is untouched; a temporary file not committed is removed (on failure, or at destruction).
// A symbolic link stays a link: the file it points to is the one replaced, with its temporary
// beside it. A file with several hard links is rewritten in place from the finished temporary,
// so every name keeps seeing it; should that fail, the rename replaces it after all, so the
// path never holds a half-written file.
class CAtomicFile {
  public:
    // The temporary file's path template ends in "XXXXXX"; by default "<target>.tmpXXXXXX".
    explicit CAtomicFile(std::string strPath, std::string strTempTemplate = {});
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // A new file gets nNewFileMode; a file that exists keeps its permissions.
    bool Create(unsigned nNewFileMode);
    bool Write(const void* pData, size_t nSize);
    bool Finish();
    bool Commit();

    const std::string& GetError() const { return m_strError; }
    int GetErrno() const { return m_nErrno; }

  private:
    void Fail(const std::string& strWhat, int nErr);
    void Abandon();
    bool CopyTempIntoTarget();

    std::string m_strPath;
    std::string m_strTarget; // m_strPath with its symbolic links followed
    bool m_bInPlace = false; // the target has other hard links
    std::string m_strTemp;
    int m_fd = -1;
    bool m_bTempMade = false;
    bool m_bCommitted = false;
    std::string m_strError;
    int m_nErrno = 0;
};

// The test seam of every atomic write: the Nth write, flush or rename fails (1-based, counted
// across files from the last SetFileWriteFaults; 0 none), or the temporary file cannot be made.
// A persistent fault keeps failing every later call of its kind, as a full disk would.
struct FileWriteFaults {
    int nFailWrite = 0;
    int nFailFlush = 0;
    int nFailRename = 0;
    bool bFailCreate = false;
    bool bPersistent = false;
};
void SetFileWriteFaults(const FileWriteFaults& faults); // the counts start again
// How many calls the seam failed since it was set (0: a run that injected nothing).
int GetInjectedFileWriteFaults();
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& strPath);

// $XDG_CONFIG_HOME, else ~/.config, with "/veltra" added; no trailing slash.
std::string UserConfigFolder();

// Moves a file to the user's trash; where there is no trash the file is deleted.
bool MoveFileToTrash(const std::string& strPath);

// Loads a shared library from an absolute path; null on failure.
void* LoadLibraryAt(const std::string& strAbsolutePath);

// The full path of the running program file.
std::string ExecutablePath();
// The top of the tree this binary was built in (the development-build rule applies only there).
const char* BuildTreeRoot();
// Where an installed program keeps its data, relative to the program file's folder ("../share/veltra/").
const char* InstalledDataFolder();

} // namespace platform
