# The packaged databases, rebuilt by roadvex-tools whenever their sources change. Same sources and
# seed give byte-identical files.
set(ROADVEX_LEADERBOARD_SEED 20240611 CACHE STRING "Seed of the generated leaderboard players")
set(ROADVEX_LEADERBOARD_COUNT 6000 CACHE STRING "Number of generated leaderboard players")
set(package_dir "${ROADVEX_PACKAGE_DIR}")
set(leaderboard_source "${CMAKE_SOURCE_DIR}/assets/leaderboard/players.json")
set(localization_source "${CMAKE_SOURCE_DIR}/assets/localization/Localization.tsv")
add_custom_command(
  OUTPUT "${package_dir}/LeaderboardDB.db"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${package_dir}"
  COMMAND roadvex-tools leaderboard-build "${leaderboard_source}" --seed ${ROADVEX_LEADERBOARD_SEED}
          --count ${ROADVEX_LEADERBOARD_COUNT} --out "${package_dir}/LeaderboardDB.db"
  DEPENDS roadvex-tools "${leaderboard_source}"
  COMMENT "Building LeaderboardDB.db" VERBATIM)
add_custom_command(
  OUTPUT "${package_dir}/LocalizationDB.db"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${package_dir}"
  COMMAND roadvex-tools localization-build "${localization_source}" --out "${package_dir}/LocalizationDB.db"
  DEPENDS roadvex-tools "${localization_source}"
  COMMENT "Building LocalizationDB.db" VERBATIM)
add_custom_target(roadvex_packaged_databases ALL
  DEPENDS "${package_dir}/LeaderboardDB.db" "${package_dir}/LocalizationDB.db")
