function run_check(name, varargin)
% Runs the check NAME (with the arguments that follow) (a function that raises an error on the first fault)
% and ends Octave with status 0 when it passed, 1 otherwise, so that ctest
% sees the result.
try
  feval(name, varargin{:});
  printf('%s: passed\n', name);
  exit(0);
catch err
  fprintf(stderr, '%s: FAILED: %s\n', name, err.message);
  for k = 1:numel(err.stack)
    fprintf(stderr, '  at %s line %d\n', err.stack(k).name, err.stack(k).line);
  end
  exit(1);
end
end
