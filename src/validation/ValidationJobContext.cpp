// Which job the calling thread runs, apart from the jobs themselves: the DTD engine's hosts and
// the validation guard ask it, and the command line, which runs no job, links no more than this.
#include <utility>

#include "validation/ValidationJob.h"

namespace ValidationJobs {
namespace {
thread_local ValidationJob* tJob = nullptr;
thread_local std::stop_token tToken;
}  // namespace

std::function<void(std::stop_token)> AtDTDParse;

void SetCurrent(ValidationJob* job, std::stop_token token) {
  tJob = job;
  tToken = std::move(token);
}

ValidationJob* Current() { return tJob; }

std::stop_token Token() { return tToken; }

}  // namespace ValidationJobs
