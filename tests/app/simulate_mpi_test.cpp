// `slots simulate --mpi` under mpirun with 4 processes on loopback gives
// exactly the figures one process gives with the same chunks and streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

std::string Shell(const std::string& cmd, int* status) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
  } else {
    *status = -1;
  }
  return out;
}

// The report without what may differ between the two runs.
nlohmann::json Figures(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text);
  for (const char* k : {"seconds", "threads", "processes"}) j.erase(k);
  return j;
}

TEST(SimulateMpi, FourRanksOnLoopbackGiveTheOneProcessFigures) {
#ifndef SLOTS_HAVE_MPI
  GTEST_SKIP() << "built without Open MPI (libopenmpi-dev): --mpi is not available";
#else
  const std::string slots = std::string(SLOTS_BINARY_DIR) + "/slots";
  // 5 chunks of 65536 paid spins: the ranks get 1 or 2 each.
  const std::string args = " simulate --mode math --spins 300000 --seed 77 --json";
  int status = 0;
  const std::string one = Shell(slots + args + " --threads 2 2>&1", &status);
  ASSERT_EQ(status, 0) << one;
  // Loopback only, as root in a container as well; Open MPI keeps some
  // memory to the end, which is not the game's to report.
  const std::string mpirun =
      "ASAN_OPTIONS=detect_leaks=0 OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "
      "OMPI_MCA_plm_rsh_agent= mpirun -n 4 --oversubscribe --mca btl self,tcp --mca btl_tcp_if_include lo "
      "--mca oob_tcp_if_include lo -x ASAN_OPTIONS ";
  const std::string four = Shell(mpirun + slots + args + " --mpi --threads 1 2>/dev/null", &status);
  ASSERT_EQ(status, 0) << four;
  const nlohmann::json j = nlohmann::json::parse(four);
  EXPECT_EQ(j.value("processes", 0), 4);
  EXPECT_EQ(Figures(four), Figures(one));
#endif
}

}  // namespace
