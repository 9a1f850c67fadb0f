// DOS file handles and character devices over a drive folder on the host.
#include "platform/pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/printer_port.h"

namespace pc {

namespace {

constexpr std::uint16_t attribute_read_only = 0x01;
constexpr std::uint16_t attribute_hidden = 0x02;
constexpr std::uint16_t attribute_system = 0x04;
constexpr std::uint16_t attribute_volume_label = 0x08;
constexpr std::uint16_t attribute_folder = 0x10;

dos_result failed(std::uint16_t error) { return {false, error}; }
dos_result done(std::uint16_t value) { return {true, value}; }

bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
bool hidden_or_system(const struct stat& st) { return (st.st_mode & S_ISVTX) != 0; }

struct handle_entry {
  enum class kind { console, nul, printer, serial, file } what = kind::nul;
  bool can_read = true;
  bool can_write = true;
  int fd = -1;                            // kind::file
  std::unique_ptr<printer_port> printer;  // kind::printer

  ~handle_entry() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens host_path, a place in the drive folder that the name lookup found, from the folder's
// descriptor one component at a time and following no link on the way: the lookup has already
// resolved the links that stay inside, so a link met here appeared since and is refused.
int open_in_drive(int root, const std::filesystem::path& root_path,
                  const std::filesystem::path& host_path, int flags, mode_t mode = 0) {
  std::filesystem::path relative = host_path.lexically_relative(root_path);
  if (root < 0 || relative.empty() || *relative.begin() == ".." || relative == ".") {
    errno = EACCES;
    return -1;
  }
  std::vector<std::string> parts;
  for (const auto& part : relative) parts.push_back(part.string());
  int folder = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    int next = ::openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    if (folder != root) ::close(folder);
    if (next < 0) {
      errno = error == ELOOP ? EACCES : error;
      return -1;
    }
    folder = next;
  }
  // Non-blocking, so that a FIFO planted under the name cannot hold the machine.
  int fd =
      ::openat(folder, parts.back().c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  int error = errno;
  if (folder != root) ::close(folder);
  if (fd < 0) {
    errno = error == ELOOP ? EACCES : error;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A host file may be written through a handle only when it is a regular file with one name: a
// second name (a hard link) could lie outside the drive folder.
bool one_regular_file(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

// What a failed host call means to the program.
dos_error error_from_errno() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return path_not_found;
    case EMFILE:
    case ENFILE:
      return too_many_open_files;
    default:
      return access_denied;
  }
}

}  // namespace

struct dos_files::impl {
  dos_drive drive;
  int drive_fd = -1;  // the drive folder, where every host file the program reaches is opened from
  std::array<std::string, 3> printers;
  std::function<void(std::uint8_t)> console_out;
  printer_limits printer_waits;
  service_waits* run_waits;
  printer_warnings warnings;  // before the handles: a port may warn as it closes
  std::array<std::unique_ptr<handle_entry>, max_handles> handles;

  impl(const std::filesystem::path& folder, std::array<std::string, 3> printer_targets,
       std::function<void(std::uint8_t)> out, bool long_names, printer_limits limits,
       service_waits* waits)
      : drive(folder, long_names),
        printers(std::move(printer_targets)),
        console_out(std::move(out)),
        printer_waits(limits),
        run_waits(waits) {
    if (!drive.root().empty()) {
      drive_fd = ::open(drive.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    open_standard_handles();
  }

  void open_standard_handles() {
    for (int h = 0; h < 3; ++h) handles[h] = device_entry(dos_device::con, true, true);
    handles[3] = device_entry(dos_device::com1, true, true);
    handles[4] = device_entry(dos_device::lpt1, true, true);
  }

  ~impl() {
    for (auto& handle : handles) handle.reset();
    if (drive_fd >= 0) ::close(drive_fd);
  }

  int open_host(const std::filesystem::path& host_path, int flags, mode_t mode = 0) const {
    return open_in_drive(drive_fd, drive.root(), host_path, flags, mode);
  }

  std::unique_ptr<handle_entry> device_entry(dos_device device, bool can_read, bool can_write) {
    auto entry = std::make_unique<handle_entry>();
    entry->can_read = can_read;
    entry->can_write = can_write;
    switch (device) {
      case dos_device::con:
        entry->what = handle_entry::kind::console;
        break;
      case dos_device::nul:
        entry->what = handle_entry::kind::nul;
        break;
      case dos_device::lpt1:
      case dos_device::lpt2:
      case dos_device::lpt3: {
        int port = static_cast<int>(device) - static_cast<int>(dos_device::lpt1) + 1;
        std::string name = "LPT" + std::to_string(port);
        entry->what = handle_entry::kind::printer;
        entry->printer = std::make_unique<printer_port>(printers[port - 1], drive_fd, name + ".OUT",
                                                        name, warnings, printer_waits, run_waits);
        break;
      }
      default:
        entry->what = handle_entry::kind::serial;
        break;
    }
    return entry;
  }

  std::optional<std::uint16_t> free_handle() const {
    for (std::uint16_t h = 0; h < max_handles; ++h)
      if (!handles[h]) return h;
    return std::nullopt;
  }

  handle_entry* entry(std::uint16_t handle) const {
    return handle < max_handles ? handles[handle].get() : nullptr;
  }

  dos_result install(std::uint16_t handle, std::unique_ptr<handle_entry> entry) {
    handles[handle] = std::move(entry);
    return done(handle);
  }
};

dos_files::dos_files(std::filesystem::path drive, std::array<std::string, 3> printers,
                     std::function<void(std::uint8_t)> console_out, bool long_names,
                     printer_limits printer_waits, service_waits* run_waits)
    : impl_(std::make_unique<impl>(drive, std::move(printers), std::move(console_out), long_names,
                                   printer_waits, run_waits)) {}

dos_files::~dos_files() = default;

dos_result dos_files::create(std::string_view dos_name, std::uint16_t attributes) {
  dos_lookup found = impl_->drive.look_up(dos_name);
  if (found.error) return failed(found.error);
  std::optional<std::uint16_t> handle = impl_->free_handle();
  if (!handle) return failed(too_many_open_files);
  if (found.device) return impl_->install(*handle, impl_->device_entry(*found.device, true, true));
  if (attributes & (attribute_volume_label | attribute_folder)) return failed(access_denied);

  int fd = -1;
  if (found.exists) {
    fd = impl_->open_host(found.host_path, O_RDWR);
    if (fd < 0) return failed(error_from_errno());
    struct stat st;
    if (fstat(fd, &st) != 0 || !one_regular_file(st) || read_only(st) || hidden_or_system(st) ||
        ftruncate(fd, 0) != 0) {
      ::close(fd);
      return failed(access_denied);
    }
  } else {
    fd = impl_->open_host(found.host_path, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return failed(errno == EEXIST ? access_denied : error_from_errno());
  }

  // The attributes are those given now, also for a file that existed; this handle writes
  // whatever they say, as under DOS, where read-only takes hold for later opens.
  struct stat st;
  if (fstat(fd, &st) == 0) {
    mode_t mode = st.st_mode & 07777;
    if (attributes & attribute_read_only) mode &= ~mode_t{0222};
    if (attributes & (attribute_hidden | attribute_system)) mode |= S_ISVTX;
    if (mode != (st.st_mode & 07777)) fchmod(fd, mode);
  }

  auto entry = std::make_unique<handle_entry>();
  entry->what = handle_entry::kind::file;
  entry->fd = fd;
  return impl_->install(*handle, std::move(entry));
}

dos_result dos_files::open(std::string_view dos_name, std::uint8_t access_mode) {
  std::uint8_t access = access_mode & 0x07;
  std::uint8_t sharing = (access_mode >> 4) & 0x07;
  if (access > 2 || (access_mode & 0x08) || sharing > 4) return failed(invalid_access_code);
  bool can_read = access != 1;
  bool can_write = access != 0;

  dos_lookup found = impl_->drive.look_up(dos_name);
  if (found.error) return failed(found.error);
  std::optional<std::uint16_t> handle = impl_->free_handle();
  if (!handle) return failed(too_many_open_files);
  if (found.device)
    return impl_->install(*handle, impl_->device_entry(*found.device, can_read, can_write));
  if (!found.exists) return failed(file_not_found);

  int fd = impl_->open_host(found.host_path, can_read && can_write ? O_RDWR
                                             : can_write           ? O_WRONLY
                                                                   : O_RDONLY);
  if (fd < 0) return failed(errno == ENOENT ? file_not_found : error_from_errno());
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (can_write && (read_only(st) || !one_regular_file(st)))) {
    ::close(fd);
    return failed(access_denied);
  }

  auto entry = std::make_unique<handle_entry>();
  entry->what = handle_entry::kind::file;
  entry->fd = fd;
  entry->can_read = can_read;
  entry->can_write = can_write;
  return impl_->install(*handle, std::move(entry));
}

void dos_files::close_all() {
  for (auto& handle : impl_->handles) handle.reset();
  impl_->open_standard_handles();
}

std::vector<std::string> dos_files::take_warnings() { return impl_->warnings.take(); }

dos_result dos_files::close(std::uint16_t handle) {
  if (!impl_->entry(handle)) return failed(invalid_handle);
  impl_->handles[handle].reset();
  return done(0);
}

dos_result dos_files::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  handle_entry* entry = impl_->entry(handle);
  if (!entry) return failed(invalid_handle);
  if (!entry->can_write) return failed(access_denied);
  if (bytes.size() > 0xFFFF) bytes = bytes.first(0xFFFF);
  auto count = static_cast<std::uint16_t>(bytes.size());
  switch (entry->what) {
    case handle_entry::kind::console:
      if (impl_->console_out)
        for (std::uint8_t b : bytes) impl_->console_out(b);
      return done(count);
    case handle_entry::kind::nul:
    case handle_entry::kind::serial:
      return done(count);
    case handle_entry::kind::printer:
      return entry->printer->write(bytes) ? done(count) : failed(not_ready);
    case handle_entry::kind::file:
      break;
  }

  if (bytes.empty()) {
    off_t position = lseek(entry->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(entry->fd, position) != 0) return failed(access_denied);
    return done(0);
  }
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(entry->fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // A full disk is a short count, not an error, as DOS reports it.
  if (written == 0 && error != 0 && error != ENOSPC && error != EFBIG) return failed(access_denied);
  return done(static_cast<std::uint16_t>(written));
}

dos_result dos_files::read(std::uint16_t handle, std::span<std::uint8_t> into) {
  handle_entry* entry = impl_->entry(handle);
  if (!entry) return failed(invalid_handle);
  if (!entry->can_read) return failed(access_denied);
  if (entry->what != handle_entry::kind::file) return done(0);
  if (into.size() > 0xFFFF) into = into.first(0xFFFF);
  std::size_t got = 0;
  while (got < into.size()) {
    ssize_t n = ::read(entry->fd, into.data() + got, into.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return got ? done(static_cast<std::uint16_t>(got)) : failed(access_denied);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return done(static_cast<std::uint16_t>(got));
}

}  // namespace pc
