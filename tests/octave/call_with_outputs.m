function call_with_outputs(f, inputs, count)
% f(inputs{:}) with count outputs requested (a call that must raise).
outputs = cell(1, count);
[outputs{:}] = f(inputs{:});
end
