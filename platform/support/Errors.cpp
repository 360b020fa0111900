/*
 * Turns a status into an English text, and an errno value from a system call into a status. Both
 * functions are plain switches over constants and keep no state, and both have a fallback, so an
 * unlisted value still gets an answer. Chained, they lead from ENOENT to B_ENTRY_NOT_FOUND and on
 * to "No such file or directory".
 */
#include "Errors.h"

#include <cerrno>
#include <cstring>

// Callers must not free or change the text. Each case needs a distinct value, so an alias of a
// listed code can't get a case of its own.
const char* strerror_b(int32_t code)
{
	switch (code) {
		case B_OK: return "No error";
		case B_ERROR: return "General error";
		case B_NO_MEMORY: return "Out of memory";
		case B_IO_ERROR: return "I/O error";
		case B_PERMISSION_DENIED: return "Permission denied";
		case B_BAD_INDEX: return "Index not in range for the data set";
		case B_BAD_TYPE: return "Bad argument type passed to function";
		case B_BAD_VALUE: return "Invalid Argument";
		case B_MISMATCHED_VALUES: return "Mismatched values passed to function";
		case B_NAME_NOT_FOUND: return "Name not found";
		case B_NAME_IN_USE: return "Name in use";
		case B_TIMED_OUT: return "Operation timed out";
		case B_INTERRUPTED: return "Interrupted system call";
		case B_WOULD_BLOCK: return "Operation would block";
		case B_CANCELED: return "Operation canceled";
		case B_NO_INIT: return "Initialization failed";
		case B_BUSY: return "Device/File/Resource busy";
		case B_NOT_ALLOWED: return "Operation not allowed";
		case B_BAD_DATA: return "Bad data";
		case B_DONT_DO_THAT: return "No, that is not allowed";
		case B_BAD_THREAD_ID: return "Unknown thread";
		case B_BAD_PORT_ID: return "Bad port ID";
		case B_BAD_SEM_ID: return "Bad semaphore ID";
		case B_BAD_REPLY: return "Bad reply";
		case B_DUPLICATE_REPLY: return "Duplicate reply";
		case B_MESSAGE_TO_SELF: return "Cannot send message to self";
		case B_BAD_HANDLER: return "Bad handler";
		case B_ALREADY_RUNNING: return "Already running";
		case B_LAUNCH_FAILED: return "Launch failed";
		case B_AMBIGUOUS_APP_LAUNCH: return "Ambiguous app launch";
		case B_UNKNOWN_MIME_TYPE: return "Unknown MIME type";
		case B_BAD_SCRIPT_SYNTAX: return "Bad script syntax";
		case B_LAUNCH_FAILED_NO_RESOLVE_LINK: return "Could not resolve a link";
		case B_LAUNCH_FAILED_EXECUTABLE: return "File is mistakenly marked as executable";
		case B_LAUNCH_FAILED_APP_NOT_FOUND: return "Application could not be found";
		case B_LAUNCH_FAILED_APP_IN_TRASH: return "The application is in the trash";
		case B_LAUNCH_FAILED_NO_PREFERRED_APP: return "There is no preferred application for this type of file";
		case B_LAUNCH_FAILED_FILES_APP_NOT_FOUND: return "The application for this file could not be found";
		case B_BAD_MIME_SNIFFER_RULE: return "Bad sniffer rule";
		case B_NOT_A_MESSAGE: return "Data is not a message";
		case B_SHUTDOWN_CANCELLED: return "System shutdown cancelled";
		case B_SHUTTING_DOWN: return "System shutting down";
		case B_FILE_ERROR: return "File error";
		case B_FILE_NOT_FOUND: return "File not found";
		case B_FILE_EXISTS: return "File exists";
		case B_ENTRY_NOT_FOUND: return "No such file or directory";
		case B_NAME_TOO_LONG: return "File or directory name too long";
		case B_NOT_A_DIRECTORY: return "Not a directory";
		case B_DIRECTORY_NOT_EMPTY: return "Directory not empty";
		case B_DEVICE_FULL: return "No space left on device";
		case B_READ_ONLY_DEVICE: return "Read-only file system";
		case B_IS_A_DIRECTORY: return "Is a directory";
		case B_NO_MORE_FDS: return "Too many open files";
		case B_CROSS_DEVICE_LINK: return "Cross-device link";
		case B_LINK_LIMIT: return "Too many symbolic links";
		case B_BUSTED_PIPE: return "Broken pipe";
		case B_UNSUPPORTED: return "Operation not supported";
		case B_PARTITION_TOO_SMALL: return "Partition too small to contain filesystem";
		case B_PARTIAL_READ: return "Data read partially";
		case B_PARTIAL_WRITE: return "Data written partially";
		default: break;
	}
	// A positive code that matched no case is read as a plain errno number. strerror may reuse its
	// buffer, so a text that must last has to be copied. What remains gets the generic text.
	if (code > 0)
		return strerror(code);
	return "Unknown error";
}

// Several errno values share one status, so the mapping can't be reversed: EACCES and EPERM both
// become B_PERMISSION_DENIED. Callers should pass errno right after the failed call, before
// another call can overwrite it.
int32_t b_status_from_errno(int err)
{
	switch (err) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		case EACCES: case EPERM: return B_PERMISSION_DENIED;
		case EINVAL: return B_BAD_VALUE;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// On Linux EWOULDBLOCK has the same value as EAGAIN, so this covers both, and a second
		// case for it would not compile.
		case EAGAIN: return B_WOULD_BLOCK;
		case EBUSY: return B_BUSY;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EEXIST: return B_FILE_EXISTS;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC: case EDQUOT: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EISDIR: return B_IS_A_DIRECTORY;
		// EMFILE is the limit of this process, ENFILE that of the whole system.
		case EMFILE: case ENFILE: return B_NO_MORE_FDS;
		case EXDEV: return B_CROSS_DEVICE_LINK;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case ENOTSUP: return B_UNSUPPORTED;
		// Linux reports ENODATA for a missing extended attribute, so it joins ENOENT as not found.
		case ENODATA: return B_ENTRY_NOT_FOUND;
		case E2BIG: case ERANGE: return B_BAD_VALUE;
		default: return B_ERROR;
	}
}
