# Copies the game folder FROM into TO, all but the programs that stand in it (the game and its
# movie decoder: TO's tree has its own). Files whose time matches are left as they are, so a
# second copy costs next to nothing.
file(COPY ${FROM}/ DESTINATION ${TO} PATTERN quelmarch EXCLUDE PATTERN moviedecoder EXCLUDE)
