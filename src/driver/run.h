// One run of orvo from banner to closing line: storage set up, today's date
// from the clock, the options applied in order (with their library searches),
// the date validated, the day values derived, the panel, the event report.
#ifndef ORVO_DRIVER_RUN_H_
#define ORVO_DRIVER_RUN_H_

namespace orvo {

// Returns the exit status of a complete run; the other ends of a run
// (screens, FatalError) exit the process themselves.
int RunOrvo(int argc, char** argv);

// Frees the text of every stored event; registered to run at exit.
void ReleaseEvents();

}  // namespace orvo

#endif  // ORVO_DRIVER_RUN_H_
