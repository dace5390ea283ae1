# Copies the game folder FROM into TO, all but the program that stands in it. Files whose time
# matches are left as they are, so a second copy costs next to nothing.
file(COPY ${FROM}/ DESTINATION ${TO} PATTERN quelmarch EXCLUDE)
