// Counting replacements of the heap and locking entry points. Everything is
// counted per thread and only while an AllocationCounter is armed on it.
//
// Allocations: in a plain build this file defines the malloc family itself and
// forwards to glibc's own allocator (__libc_malloc and friends), so every heap
// allocation of the process, from our code, the SDK, libstdc++ or a loaded
// plug-in module, passes through here. Under AddressSanitizer the sanitizer
// owns malloc, so the counts come from its allocation hooks instead.
// operator new and delete are replaced in both builds and allocate through
// malloc, so they are counted once, there.
//
// Locks: pthread_mutex_*lock, pthread_rwlock_*lock, pthread_spin_*lock and
// sem_*wait are defined here, count, and forward to the next definition in
// the lookup order (the sanitizer's interceptor or glibc's own).

#include "tests/support/allocationcounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, and Clang through __has_feature.
// Either one selects the hook path below.
#define VASTOR_COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VASTOR_COUNT_THROUGH_SANITIZER_HOOKS 1
#endif
#endif

namespace
{

// Initial-exec TLS in the executable: reading these never allocates or locks.
#define VASTOR_TLS thread_local __attribute__ ((tls_model ("initial-exec")))
// Per-thread state. armed gates all three counters, so calls on other threads, or calls while no
// counter is armed, change nothing.
VASTOR_TLS bool armed = false;
VASTOR_TLS std::size_t allocations = 0;
VASTOR_TLS std::size_t releases = 0;
VASTOR_TLS std::size_t lockOperations = 0;

inline void noteAllocation ()
{
	if (armed)
		++allocations;
}

// free (nullptr) is not counted as a release.
inline void noteFree (const volatile void* p)
{
	if (armed && p)
		++releases;
}

inline void noteLock ()
{
	if (armed)
		++lockOperations;
}

// The next definition of a function after this executable's own.
template <typename Function>
Function next (Function& cache, const char* name)
{
	// The lookup runs once per cache. RTLD_NEXT skips this executable's own definition and finds
	// the sanitizer's interceptor or the C library's.
	if (!cache)
		cache = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
	if (!cache)
		std::abort (); // the C library always defines these
	return cache;
}

} // namespace

#if defined(VASTOR_COUNT_THROUGH_SANITIZER_HOOKS)

// Provided by the sanitizer runtime. The hooks receive each allocation and free it performs.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*,
                                                                              std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{

void onSanitizerMalloc (const volatile void*, std::size_t)
{
	noteAllocation ();
}
void onSanitizerFree (const volatile void* p)
{
	noteFree (p);
}

// Installs the hooks before main. Until a counter is armed on a thread, they count nothing there.
__attribute__ ((constructor)) void installSanitizerHooks ()
{
	__sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
}

} // namespace

#else // glibc's allocator, reached through its internal names

extern "C"
{
	// glibc's internal entry points to its allocator. Calling them instead of malloc keeps the
	// definitions below from recursing into themselves.
	void* __libc_malloc (std::size_t size);
	void* __libc_calloc (std::size_t count, std::size_t size);
	void* __libc_realloc (void* p, std::size_t size);
	void __libc_free (void* p);
	void* __libc_memalign (std::size_t alignment, std::size_t size);
	void* __libc_valloc (std::size_t size);
	void* __libc_pvalloc (std::size_t size);

	void* malloc (std::size_t size) noexcept
	{
		// Counted before the call, so a failed allocation counts too.
		noteAllocation ();
		return __libc_malloc (size);
	}

	void* calloc (std::size_t count, std::size_t size) noexcept
	{
		noteAllocation ();
		return __libc_calloc (count, size);
	}

	// realloc counts as one allocation in every case: when p is null, when it shrinks, or when
	// size is 0. It never counts a release.
	void* realloc (void* p, std::size_t size) noexcept
	{
		noteAllocation ();
		return __libc_realloc (p, size);
	}

	void* reallocarray (void* p, std::size_t count, std::size_t size) noexcept
	{
		noteAllocation ();
		std::size_t bytes = 0;
		// The product is checked before glibc sees it. A count of 2^62 times a size of 8 wraps on
		// 64 bits, so the call fails with ENOMEM and is still counted as an allocation.
		if (__builtin_mul_overflow (count, size, &bytes))
		{
			errno = ENOMEM;
			return nullptr;
		}
		return __libc_realloc (p, bytes);
	}

	void free (void* p) noexcept
	{
		noteFree (p);
		__libc_free (p);
	}

	void* memalign (std::size_t alignment, std::size_t size) noexcept
	{
		noteAllocation ();
		return __libc_memalign (alignment, size);
	}

	void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
	{
		noteAllocation ();
		// The alignment must be a power of two. 64 & 63 is 0 and passes; 48 & 47 is 32 and fails
		// with EINVAL.
		if (alignment == 0 || (alignment & (alignment - 1)) != 0)
		{
			errno = EINVAL;
			return nullptr;
		}
		return __libc_memalign (alignment, size);
	}

	int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
	{
		noteAllocation ();
		// Unlike aligned_alloc, the error is returned rather than put in errno. The alignment must
		// also be at least a pointer's size, so 4 fails on a 64-bit target. On failure *out is
		// left untouched.
		if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
			return EINVAL;
		void* p = __libc_memalign (alignment, size);
		if (!p)
			return ENOMEM;
		*out = p;
		return 0;
	}

	void* valloc (std::size_t size) noexcept
	{
		noteAllocation ();
		// valloc and pvalloc reach glibc's own page-aligned versions.
		return __libc_valloc (size);
	}

	void* pvalloc (std::size_t size) noexcept
	{
		noteAllocation ();
		return __libc_pvalloc (size);
	}

} // extern "C"

#endif

// Locking entry points.
namespace
{

using MutexFn = int (*) (pthread_mutex_t*);
using MutexTimedFn = int (*) (pthread_mutex_t*, const struct timespec*);
using MutexClockFn = int (*) (pthread_mutex_t*, clockid_t, const struct timespec*);
using RwlockFn = int (*) (pthread_rwlock_t*);
using RwlockTimedFn = int (*) (pthread_rwlock_t*, const struct timespec*);
using SpinFn = int (*) (pthread_spinlock_t*);
using SemFn = int (*) (sem_t*);
using SemTimedFn = int (*) (sem_t*, const struct timespec*);

// These cache the next definitions of the locking functions and are filled by next () on first
// use.
MutexFn realMutexLock = nullptr;
MutexFn realMutexTrylock = nullptr;
MutexTimedFn realMutexTimedlock = nullptr;
MutexClockFn realMutexClocklock = nullptr;
RwlockFn realRdlock = nullptr;
RwlockFn realWrlock = nullptr;
RwlockFn realTryrdlock = nullptr;
RwlockFn realTrywrlock = nullptr;
RwlockTimedFn realTimedrdlock = nullptr;
RwlockTimedFn realTimedwrlock = nullptr;
SpinFn realSpinLock = nullptr;
SpinFn realSpinTrylock = nullptr;
SemFn realSemWait = nullptr;
SemFn realSemTrywait = nullptr;
SemTimedFn realSemTimedwait = nullptr;

// Resolves them all before main, while only one thread runs.
__attribute__ ((constructor)) void resolveLockFunctions ()
{
	// Each call aborts if its name cannot be resolved, so a missing symbol stops the process
	// before any test runs.
	next (realMutexLock, "pthread_mutex_lock");
	next (realMutexTrylock, "pthread_mutex_trylock");
	next (realMutexTimedlock, "pthread_mutex_timedlock");
	next (realMutexClocklock, "pthread_mutex_clocklock");
	next (realRdlock, "pthread_rwlock_rdlock");
	next (realWrlock, "pthread_rwlock_wrlock");
	next (realTryrdlock, "pthread_rwlock_tryrdlock");
	next (realTrywrlock, "pthread_rwlock_trywrlock");
	next (realTimedrdlock, "pthread_rwlock_timedrdlock");
	next (realTimedwrlock, "pthread_rwlock_timedwrlock");
	next (realSpinLock, "pthread_spin_lock");
	next (realSpinTrylock, "pthread_spin_trylock");
	next (realSemWait, "sem_wait");
	next (realSemTrywait, "sem_trywait");
	next (realSemTimedwait, "sem_timedwait");
}

} // namespace

extern "C"
{

	// Every wrapper counts the attempt before forwarding, so failed, busy and timed-out attempts
	// count too. It calls next () again so that a call made before the constructor still resolves
	// the real function.
	int pthread_mutex_lock (pthread_mutex_t* m) noexcept
	{
		noteLock ();
		return next (realMutexLock, "pthread_mutex_lock") (m);
	}

	int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
	{
		noteLock ();
		return next (realMutexTrylock, "pthread_mutex_trylock") (m);
	}

	int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t) noexcept
	{
		noteLock ();
		return next (realMutexTimedlock, "pthread_mutex_timedlock") (m, t);
	}

	int pthread_mutex_clocklock (pthread_mutex_t* m, clockid_t c, const struct timespec* t) noexcept
	{
		noteLock ();
		return next (realMutexClocklock, "pthread_mutex_clocklock") (m, c, t);
	}

	int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
	{
		noteLock ();
		return next (realRdlock, "pthread_rwlock_rdlock") (l);
	}

	int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
	{
		noteLock ();
		return next (realWrlock, "pthread_rwlock_wrlock") (l);
	}

	int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept
	{
		noteLock ();
		return next (realTryrdlock, "pthread_rwlock_tryrdlock") (l);
	}

	int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept
	{
		noteLock ();
		return next (realTrywrlock, "pthread_rwlock_trywrlock") (l);
	}

	int pthread_rwlock_timedrdlock (pthread_rwlock_t* l, const struct timespec* t) noexcept
	{
		noteLock ();
		return next (realTimedrdlock, "pthread_rwlock_timedrdlock") (l, t);
	}

	int pthread_rwlock_timedwrlock (pthread_rwlock_t* l, const struct timespec* t) noexcept
	{
		noteLock ();
		return next (realTimedwrlock, "pthread_rwlock_timedwrlock") (l, t);
	}

	int pthread_spin_lock (pthread_spinlock_t* l) noexcept
	{
		noteLock ();
		return next (realSpinLock, "pthread_spin_lock") (l);
	}

	int pthread_spin_trylock (pthread_spinlock_t* l) noexcept
	{
		noteLock ();
		return next (realSpinTrylock, "pthread_spin_trylock") (l);
	}

	int sem_wait (sem_t* s)
	{
		noteLock ();
		return next (realSemWait, "sem_wait") (s);
	}

	int sem_trywait (sem_t* s) noexcept
	{
		noteLock ();
		return next (realSemTrywait, "sem_trywait") (s);
	}

	int sem_timedwait (sem_t* s, const struct timespec* t)
	{
		noteLock ();
		return next (realSemTimedwait, "sem_timedwait") (s, t);
	}

} // extern "C"

namespace Vastor
{
namespace Test
{

// Resets this thread's counters, then arms them. Everything from here until destruction on the
// same thread is counted.
AllocationCounter::AllocationCounter ()
{
	allocations = 0;
	releases = 0;
	lockOperations = 0;
	armed = true;
}

AllocationCounter::~AllocationCounter ()
{
	// This only disarms. The thread-local totals stay until the next counter on this thread resets
	// them.
	armed = false;
}

std::size_t AllocationCounter::count () const
{
	// Reads the calling thread's counter, so the result is meaningful only on the thread that
	// armed it.
	return allocations;
}

std::size_t AllocationCounter::frees () const
{
	return releases;
}

std::size_t AllocationCounter::locks () const
{
	return lockOperations;
}

} // namespace Test
} // namespace Vastor

// Global operator new and delete, through malloc and free (which count).
void* operator new (std::size_t size)
{
	// A zero size is raised to 1, so new returns a distinct non-null pointer. The allocation is
	// counted inside malloc, not here.
	if (void* p = std::malloc (size ? size : 1))
		return p;
	throw std::bad_alloc ();
}

void* operator new[] (std::size_t size)
{
	// The array forms forward to the scalar ones, so each allocation still counts once.
	return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
	// Counted in malloc like the throwing form, but returns null on failure instead of throwing.
	return std::malloc (size ? size : 1);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
	return operator new (size, std::nothrow);
}

void* operator new (std::size_t size, std::align_val_t align)
{
	void* p = nullptr;
	auto alignment = static_cast<std::size_t> (align);
	// posix_memalign rejects alignments below a pointer's size, so for example 4 becomes 8 on a
	// 64-bit target.
	if (alignment < sizeof (void*))
		alignment = sizeof (void*);
	if (posix_memalign (&p, alignment, size ? size : 1) != 0)
		throw std::bad_alloc ();
	return p;
}

void* operator new[] (std::size_t size, std::align_val_t align)
{
	return operator new (size, align);
}

void* operator new (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
	void* p = nullptr;
	auto alignment = static_cast<std::size_t> (align);
	if (alignment < sizeof (void*))
		alignment = sizeof (void*);
	// Returns null instead of throwing when posix_memalign fails.
	return posix_memalign (&p, alignment, size ? size : 1) == 0 ? p : nullptr;
}

void* operator new[] (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
	return operator new (size, align, std::nothrow);
}

void operator delete (void* p) noexcept
{
	// Every delete form goes to free, which also releases memory from posix_memalign. The size and
	// alignment arguments are not needed.
	std::free (p);
}
void operator delete[] (void* p) noexcept
{
	std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
	std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
	std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
	std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
	std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
	std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
	std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
	// The nothrow deletes run when a constructor throws inside a nothrow new expression. They free
	// like the other forms.
	std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
	std::free (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
	std::free (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
	// Like every other form, this counts one release in free when p is not null.
	std::free (p);
}
